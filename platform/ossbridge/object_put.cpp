// Runs on the thread that called OB_OSS_PutObjectFile. A small file goes in
// one signed PUT after a pass that takes its Content-MD5. A larger one goes
// as a multipart upload: each part carries its own signed Content-MD5, taken
// by PartDigests while the part before is on the way, so the hashing costs
// no time of its own; memory stays bounded whatever the file's size.
#include "object_put.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "part_digests.h"
#include "request_signing.h"
#include "storage_call.h"

namespace ossbridge {
namespace {

// Small enough to come from memory the process already has: on a virtual
// machine a fresh megabyte costs more than the system calls it would save.
constexpr size_t kReadPiece = 64 * 1024;
// Files up to this size go in one put.
constexpr int64_t kSinglePutMax = 8 << 20;
// Parts start small, so the one digest that nothing overlaps is quick, and
// double up to the largest.
constexpr int64_t kFirstPart = 1 << 20;
constexpr int64_t kLargestPart = 16 << 20;
// The storage service takes at most this many parts of one upload.
constexpr int64_t kMaxParts = 10000;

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

std::string Md5(const void* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(data, size, digest, &length, EVP_md5(), nullptr)) return {};
  return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string Base64Of(const std::string& bytes) {
  return Base64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string UpperHex(const std::string& bytes) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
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

// Where each part begins, and the file's end.
std::vector<int64_t> PartBounds(int64_t size) {
  const int64_t largest = std::max(kLargestPart, size / (kMaxParts - 16) + 1);
  std::vector<int64_t> bounds{0};
  for (int64_t part = kFirstPart; bounds.back() < size; part = std::min(part * 2, largest))
    bounds.push_back(std::min(size, bounds.back() + part));
  return bounds;
}

// The text between <tag> and </tag>, or nullopt.
std::optional<std::string> Element(const std::string& xml, const std::string& tag) {
  const size_t start = xml.find("<" + tag + ">");
  if (start == std::string::npos) return std::nullopt;
  const size_t from = start + tag.size() + 2;
  const size_t end = xml.find("</" + tag + ">", from);
  if (end == std::string::npos) return std::nullopt;
  return xml.substr(from, end - from);
}

// The id goes into addresses as it stands: letters, digits and "-_." only.
bool PlainId(const std::string& id) {
  return !id.empty() && id.size() <= 256 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
           return std::isalnum(c) || c == '-' || c == '_' || c == '.';
         });
}

bool PartsPut(StorageClient& client, const std::string& uploadId, int fd, const std::vector<int64_t>& bounds,
              PartDigests& digests) {
  std::string list = "<CompleteMultipartUpload>";
  std::string joined;  // every part's digest, in order
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    const std::string digest = digests.Wait(i);
    if (digest.empty()) return false;
    const std::string number = std::to_string(i + 1);
    StorageCall part{"PUT",        "?partNumber=" + number + "&uploadId=" + uploadId,
                     Base64Of(digest), kObjectType, {}, {fd, bounds[i], bounds[i + 1] - bounds[i], {}}};
    if (!client.Send(part, nullptr, bounds[i])) return false;
    list += "<Part><PartNumber>" + number + "</PartNumber><ETag>\"" + UpperHex(digest) + "\"</ETag></Part>";
    joined += digest;
  }
  list += "</CompleteMultipartUpload>";

  const std::string listMd5 = Md5(list.data(), list.size());
  if (listMd5.empty()) return false;
  StorageCall complete{"POST", "?uploadId=" + uploadId, Base64Of(listMd5), "application/xml", {}, {-1, 0, 0, list}};
  std::string answer;
  if (!client.Send(complete, &answer)) return false;
  // The object's tag is the digest of the part digests the storage service
  // holds: equal to ours, it holds every byte this put read, in order.
  const std::string expected =
      "\"" + UpperHex(Md5(joined.data(), joined.size())) + "-" + std::to_string(bounds.size() - 1) + "\"";
  return Element(answer, "ETag") == expected;
}

bool MultipartPut(StorageClient& client, int fd, int64_t size, PutTicket& ticket) {
  // The first digest is taken while the upload is being started.
  const std::vector<int64_t> bounds = PartBounds(size);
  PartDigests digests(fd, bounds, ticket);
  std::string answer;
  StorageCall initiate{"POST", "?uploads", "", kObjectType, {kPublicRead}, {}};
  if (!client.Send(initiate, &answer)) return false;
  const std::optional<std::string> uploadId = Element(answer, "UploadId");
  if (!uploadId || !PlainId(*uploadId)) return false;
  if (PartsPut(client, *uploadId, fd, bounds, digests)) return true;
  // The parts sent so far are dropped, unless OB_OSS_Unit wants the put
  // over at once.
  if (!ticket.Aborted()) client.Send({"DELETE", "?uploadId=" + *uploadId, "", "", {}, {}});
  return false;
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
                                          : MultipartPut(client, file.fd(), size, ticket);
  if (!sent) return false;
  ticket.progress().transferred = size;
  return true;
}

}  // namespace ossbridge
