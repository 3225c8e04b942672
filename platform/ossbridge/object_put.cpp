// Runs on the thread that called OB_OSS_PutObjectFile. The file is read
// twice in fixed-size pieces, once for its Content-MD5 and once as the body,
// so memory stays bounded whatever the file's size.
#include "object_put.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "curl_ready.h"
#include "request_signing.h"

namespace ossbridge {
namespace {

// Large pieces keep the hashing pass and the body to few system calls and
// callbacks; still a bounded, size-independent amount of memory.
constexpr size_t kReadPiece = 1024 * 1024;
constexpr long kUploadBuffer = 512 * 1024;
constexpr long kConnectSeconds = 10;
constexpr long kDefaultStallSeconds = 30;

// A put that sends nothing and hears nothing for this long has stalled.
long StallSeconds() {
  const char* text = getenv("OSSBRIDGE_STALL_SECONDS");
  const long value = text ? strtol(text, nullptr, 10) : 0;
  return value > 0 ? value : kDefaultStallSeconds;
}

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

// Base64 of the MD5 of `size` bytes of the file; empty when reading failed
// or the put was aborted meanwhile.
std::string ContentMd5(int fd, int64_t size, const PutTicket& ticket) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || !EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr)) return {};
  auto buffer = std::make_unique<char[]>(kReadPiece);
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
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
  return Base64(digest, length);
}

// Percent-encodes everything but unreserved characters and "/".
std::string UrlPath(const std::string& text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// "scheme://host[:port]" from the endpoint setting; empty when it is not a
// plain host with an optional port.
std::string BaseUrl(std::string endpoint) {
  std::string scheme = "http://";
  for (const char* known : {"http://", "https://"}) {
    if (endpoint.rfind(known, 0) == 0) {
      scheme = known;
      endpoint.erase(0, scheme.size());
    }
  }
  if (endpoint.empty()) return {};
  for (unsigned char c : endpoint)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') return {};
  return scheme + endpoint;
}

struct Transfer {
  int fd;
  int64_t size;
  int64_t sent = 0;
  PutTicket* ticket;
};

size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  if (t->ticket->Aborted()) return CURL_READFUNC_ABORT;
  const size_t wanted = std::min<int64_t>(static_cast<int64_t>(size * count), t->size - t->sent);
  if (wanted == 0) return 0;
  const ssize_t n = pread(t->fd, buffer, wanted, t->sent);
  // A file that shrank since it was measured cannot be sent as announced.
  if (n <= 0) return CURL_READFUNC_ABORT;
  t->sent += n;
  return static_cast<size_t>(n);
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto* t = static_cast<Transfer*>(user);
  t->ticket->progress().transferred = std::min<int64_t>(uploaded, t->size);
  return t->ticket->Aborted() ? 1 : 0;
}

size_t DiscardAnswer(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

bool PutFile(const PutRequest& request, PutTicket& ticket) {
  const std::string baseUrl = BaseUrl(request.endpoint);
  if (baseUrl.empty() || request.bucket.empty() || request.objectKey.empty() ||
      !netfetch::EnsureCurlReady())
    return false;

  OpenFile file(request.filePath);
  struct stat info {};
  if (file.fd() < 0 || fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int64_t size = info.st_size;
  ticket.progress().total = size;

  SignedParts parts;
  parts.verb = "PUT";
  parts.contentMd5 = ContentMd5(file.fd(), size, ticket);
  if (parts.contentMd5.empty()) return false;
  parts.contentType = "application/octet-stream";
  parts.date = HttpDate(std::time(nullptr));
  parts.ossHeaders = {{"x-oss-object-acl", "public-read"}};
  parts.resource = "/" + request.bucket + "/" + request.objectKey;
  const std::string signature = Signature(request.keySecret, StringToSign(parts));
  if (signature.empty()) return false;

  netfetch::HeaderList headers;
  for (const std::string& line :
       {"Content-Type: " + parts.contentType, "Content-MD5: " + parts.contentMd5,
        "Date: " + parts.date, std::string("x-oss-object-acl: public-read"),
        "Authorization: " + AuthorizationValue(request.keyId, signature),
        // The body goes at once; waiting for a 100 answer would only add a pause.
        std::string("Expect:")}) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) return false;
    headers.release();
    headers.reset(grown);
  }

  const netfetch::EasyHandle curl = netfetch::NewEasyHandle();
  if (!curl) return false;
  Transfer transfer{file.fd(), size, 0, &ticket};
  const std::string url = baseUrl + UrlPath(parts.resource);
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadBody);
  curl_easy_setopt(h, CURLOPT_READDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBuffer);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, DiscardAnswer);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, StallSeconds());

  if (curl_easy_perform(h) != CURLE_OK) return false;
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return false;
  ticket.progress().transferred = size;
  return true;
}

}  // namespace ossbridge
