// Opening a zip held in memory with minizip, read in place: the bytes must
// stay valid and unchanged until the archive is closed.
#pragma once

#include <cstddef>

#include <unzip.h>

namespace yc {

// The archive, or null when the bytes are not a readable zip.
unzFile OpenZipInMemory(const void* data, size_t size);

}  // namespace yc
