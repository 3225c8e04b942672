// Runs on the thread that called OB_OSS_PutObjectFile. A small file goes in
// one signed PUT, its digest taken as it is sent. A larger one goes as a
// multipart upload (multipart_put.cpp), whose hashing overlaps the sending;
// memory stays bounded whatever the file's size.
#include "object_put.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "base/failure_log.h"
#include "multipart_put.h"
#include "request_signing.h"
#include "storage_call.h"

namespace ossbridge {
namespace {

// Files up to this size go in one put. Above it, two parts on the way at
// once gain more than starting and completing an upload costs (measured:
// at 1 MiB one put is a quarter quicker, at 2 MiB the two are level, from
// 3 MiB on the parts are quicker).
constexpr int64_t kSinglePutMax = 1 << 20;

const std::pair<std::string, std::string> kPublicRead{"x-oss-object-acl", "public-read"};

class OpenFile {
 public:
  explicit OpenFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// True when the ETag the storage service answered for an object put whole
// is the MD5 of the bytes sent: quoted hex, in either case.
bool TagIsDigest(const std::string& etag, const std::string& md5) {
  const std::string hex = UpperHex(md5);
  if (md5.empty() || etag.size() != hex.size() + 2 || etag.front() != '"' || etag.back() != '"') return false;
  for (size_t i = 0; i < hex.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(etag[i + 1])) != hex[i]) return false;
  return true;
}

// No Content-MD5 is sent: it would take a pass over the file before the
// first byte goes. The digest is taken as the body is read instead and
// checked against the tag of what the storage service stored.
bool SinglePut(StorageClient& client, int fd, int64_t size, const PutTicket& ticket) {
  StorageCall put{"PUT", "", "", kObjectType, {kPublicRead}, {fd, 0, size, {}}};
  SentObject sent;
  if (!client.Send(put, nullptr, &sent)) return false;
  if (TagIsDigest(sent.etag, sent.md5)) return true;
  yc::LogFailure("ossbridge: the storage service's tag of a put object is not the digest of what was sent");
  // Stored, but not as sent (or not shown to be): nothing is to stay under
  // the name that a caller could take for the file.
  if (!ticket.Aborted()) client.Send({"DELETE", "", "", "", {}, {}});
  return false;
}

}  // namespace

bool PutFile(const PutRequest& request, PutTicket& ticket) {
  if (request.bucket.empty() || request.objectKey.empty() || !netfetch::EnsureCurlReady()) return false;
  StorageClient client(request, ticket);
  if (!client.ok()) return false;

  OpenFile file(request.filePath);
  struct stat info {};
  if (file.fd() < 0 || fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
    yc::LogFailure("ossbridge: the file to put cannot be read as a file");
    return false;
  }
  const int64_t size = info.st_size;
  ticket.progress().total = size;

  const bool sent = size <= kSinglePutMax ? SinglePut(client, file.fd(), size, ticket)
                                          : MultipartPut(request, client, file.fd(), size, ticket);
  if (!sent) return false;
  ticket.progress().transferred = size;
  return true;
}

}  // namespace ossbridge
