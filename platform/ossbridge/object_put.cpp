// Runs on the thread that called OB_OSS_PutObjectFile. A small file goes in
// one signed PUT after a pass that takes its Content-MD5. A larger one goes
// as a multipart upload (multipart_put.cpp), whose hashing overlaps the
// sending; memory stays bounded whatever the file's size.
#include "object_put.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "multipart_put.h"
#include "request_signing.h"
#include "storage_call.h"

namespace ossbridge {
namespace {

// Small enough to come from memory the process already has: on a virtual
// machine a fresh megabyte costs more than the system calls it would save.
constexpr size_t kReadPiece = 64 * 1024;
// Files up to this size go in one put. Above it, two parts on the way at
// once gain more than the digest pass before a single put's body costs
// (measured: at 2 MiB a multipart upload is already the quicker).
constexpr int64_t kSinglePutMax = 1 << 20;

const std::pair<std::string, std::string> kPublicRead{"x-oss-object-acl", "public-read"};
const char* const kObjectType = "application/octet-stream";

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

std::string Base64Of(const std::string& bytes) {
  return Base64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The MD5 of `size` bytes of the file; empty when reading failed or the put
// was aborted meanwhile.
std::string FileMd5(int fd, int64_t size, const PutTicket& ticket) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || !EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr)) return {};
  auto buffer = std::make_unique<char[]>(kReadPiece);
  for (int64_t offset = 0; offset < size;) {
    if (ticket.Aborted()) return {};
    const ssize_t n = pread(fd, buffer.get(), kReadPiece, offset);
    if (n <= 0) return {};
    EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<size_t>(n));
    offset += n;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_DigestFinal_ex(ctx.get(), digest, &length)) return {};
  return std::string(reinterpret_cast<const char*>(digest), length);
}

bool SinglePut(StorageClient& client, int fd, int64_t size, const PutTicket& ticket) {
  const std::string md5 = FileMd5(fd, size, ticket);
  if (md5.empty()) return false;
  StorageCall put{"PUT", "", Base64Of(md5), kObjectType, {kPublicRead}, {fd, 0, size, {}}};
  return client.Send(put);
}

}  // namespace

bool PutFile(const PutRequest& request, PutTicket& ticket) {
  if (request.bucket.empty() || request.objectKey.empty() || !netfetch::EnsureCurlReady()) return false;
  StorageClient client(request, ticket);
  if (!client.ok()) return false;

  OpenFile file(request.filePath);
  struct stat info {};
  if (file.fd() < 0 || fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int64_t size = info.st_size;
  ticket.progress().total = size;

  const bool sent = size <= kSinglePutMax ? SinglePut(client, file.fd(), size, ticket)
                                          : MultipartPut(request, client, file.fd(), size, ticket);
  if (!sent) return false;
  ticket.progress().transferred = size;
  return true;
}

}  // namespace ossbridge
