// A file put as a multipart upload: started, sent in parts, each with its
// own signed Content-MD5, then completed from the list of parts.
#pragma once

#include <cstdint>

#include "object_put.h"
#include "put_registry.h"
#include "storage_call.h"

namespace ossbridge {

// True when the storage service holds every byte of the open file `fd`,
// in order. `client` starts and completes the upload and sends parts; a
// second connection sends parts beside it.
bool MultipartPut(const PutRequest& request, StorageClient& client, int fd, int64_t size, PutTicket& ticket);

}  // namespace ossbridge
