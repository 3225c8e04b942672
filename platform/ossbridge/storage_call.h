// Signed requests to the storage service for one put, over one libcurl
// handle, so the requests a client sends one after another share a
// connection.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "curl_ready.h"
#include "object_put.h"
#include "put_registry.h"

namespace ossbridge {

// The type every object is stored with.
inline constexpr const char* kObjectType = "application/octet-stream";

// What a request sends: a range of an open file, a text, or nothing.
struct CallBody {
  int fd = -1;
  int64_t offset = 0;
  int64_t size = 0;
  std::string text;  // sent when fd < 0
};

struct StorageCall {
  std::string verb;         // "PUT", "POST" or "DELETE"
  std::string subresource;  // "" or "?uploads", "?partNumber=1&uploadId=…", …
  std::string contentMd5;   // Base64 of the body's MD5, or empty
  std::string contentType;  // empty for none
  std::vector<std::pair<std::string, std::string>> ossHeaders;
  CallBody body;
};

// What the storage service was sent and says it stored, for a body put
// whole: the MD5 of the body's bytes as they were read for sending, and the
// answer's ETag header as given (empty when there was none).
struct SentObject {
  std::string md5;
  std::string etag;
};

class StorageClient {
 public:
  // Unusable (ok() false) when the endpoint is not a plain host[:port].
  StorageClient(const PutRequest& request, PutTicket& ticket);
  bool ok() const { return handle_ != nullptr && !baseUrl_.empty(); }

  // True for a 2xx answer; its body goes to `answer`. An answer above
  // 64 KiB, or a body that stops moving (or an answer that does not end)
  // for the stall time, fails the call. Bytes of a file body are added to
  // the ticket's progress as they go. With `sent`, the body's MD5 is taken
  // on the way and the answer's ETag kept.
  bool Send(const StorageCall& call, std::string* answer = nullptr, SentObject* sent = nullptr);

 private:
  const PutRequest& request_;
  PutTicket& ticket_;
  std::string baseUrl_;
  netfetch::EasyHandle handle_;
};

}  // namespace ossbridge
