// One signed PUT of a local file, streamed from disk over libcurl.
#pragma once

#include <string>

#include "put_registry.h"

namespace ossbridge {

struct PutRequest {
  std::string keyId;
  std::string keySecret;
  std::string endpoint;  // "host[:port]", optionally with "http://" or "https://"
  std::string bucket;
  std::string objectKey;
  std::string filePath;  // native path
};

// True when the storage service accepted the whole file. Progress goes to
// the ticket; the put gives up as soon as the ticket is aborted.
bool PutFile(const PutRequest& request, PutTicket& ticket);

}  // namespace ossbridge
