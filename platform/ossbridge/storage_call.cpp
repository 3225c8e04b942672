// Runs on the thread that called OB_OSS_PutObjectFile.
#include "storage_call.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "request_signing.h"
#include "transfer_failure.h"

namespace ossbridge {
namespace {

constexpr long kConnectSeconds = 10;
constexpr long kDefaultStallSeconds = 30;
// libcurl's own size: a larger buffer is fresh memory for every put.
constexpr long kUploadBuffer = 64 * 1024;
// The storage service's answers to these requests are a few lines of XML:
// a longer one is not the storage service answering.
constexpr size_t kMaxAnswerBytes = 64 * 1024;

// A request whose body stops moving for this long has stalled; once the
// body is sent, the whole answer must come within it.
long StallSeconds() {
  const char* text = getenv("OSSBRIDGE_STALL_SECONDS");
  const long value = text ? strtol(text, nullptr, 10) : 0;
  return value > 0 ? value : kDefaultStallSeconds;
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

using Clock = std::chrono::steady_clock;

struct Transfer {
  const CallBody* body;
  int64_t sent = 0;
  PutTicket* ticket;
  std::string* answer;
  size_t answerBytes = 0;
  // Only the body's bytes are progress: an answer dripping a byte at a time
  // would otherwise hold the put for as long as the server likes.
  std::chrono::seconds stall;
  curl_off_t lastUploaded = 0;
  Clock::time_point lastProgress = Clock::now();
  // What of this body already went into the put's progress.
  int64_t counted = 0;
  // Takes the MD5 of the body as it is read, when the caller wants it.
  EVP_MD_CTX* md5 = nullptr;
};

size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  if (t->ticket->Aborted()) return CURL_READFUNC_ABORT;
  const CallBody& body = *t->body;
  const int64_t total = body.fd >= 0 ? body.size : static_cast<int64_t>(body.text.size());
  const size_t wanted = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size * count), total - t->sent));
  if (wanted == 0) return 0;
  size_t n = wanted;
  if (body.fd < 0) {
    std::copy_n(body.text.data() + t->sent, wanted, buffer);
  } else {
    const ssize_t read = pread(body.fd, buffer, wanted, body.offset + t->sent);
    // A file that shrank since it was measured cannot be sent as announced.
    if (read <= 0) return CURL_READFUNC_ABORT;
    n = static_cast<size_t>(read);
  }
  // Each byte is read once, in order: without a seek function libcurl
  // cannot rewind the body.
  if (t->md5 && !EVP_DigestUpdate(t->md5, buffer, n)) return CURL_READFUNC_ABORT;
  t->sent += static_cast<int64_t>(n);
  return n;
}

// libcurl calls this at least once a second, also while nothing moves.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto* t = static_cast<Transfer*>(user);
  const Clock::time_point now = Clock::now();
  if (uploaded != t->lastUploaded) {
    t->lastUploaded = uploaded;
    t->lastProgress = now;
  } else if (now - t->lastProgress > t->stall) {
    return 1;
  }
  // Only the file's bytes count; the small requests around them do not.
  // Parts in flight together each add what they sent since last time.
  if (t->body->fd >= 0 && uploaded > t->counted) {
    t->ticket->progress().transferred += uploaded - t->counted;
    t->counted = uploaded;
  }
  return t->ticket->Aborted() ? 1 : 0;
}

// A short count ends the transfer: an answer past the bound fails the call.
size_t KeepAnswer(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (bytes > kMaxAnswerBytes - t->answerBytes) return 0;
  t->answerBytes += bytes;
  if (t->answer) t->answer->append(data, bytes);
  return bytes;
}

}  // namespace

StorageClient::StorageClient(const PutRequest& request, PutTicket& ticket)
    : request_(request), ticket_(ticket), baseUrl_(BaseUrl(request.endpoint)), handle_(netfetch::NewEasyHandle()) {}

bool StorageClient::Send(const StorageCall& call, std::string* answer, SentObject* sent) {
  SignedParts parts;
  parts.verb = call.verb;
  parts.contentMd5 = call.contentMd5;
  parts.contentType = call.contentType;
  parts.date = HttpDate(std::time(nullptr));
  parts.ossHeaders = call.ossHeaders;
  parts.resource = "/" + request_.bucket + "/" + request_.objectKey + call.subresource;
  const std::string signature = Signature(request_.keySecret, StringToSign(parts));
  if (signature.empty()) return false;

  std::vector<std::string> lines = {"Date: " + parts.date,
                                    "Authorization: " + AuthorizationValue(request_.keyId, signature),
                                    // The body goes at once; waiting for a 100 answer would only add a pause.
                                    "Expect:"};
  // An empty value still replaces libcurl's own type for a POST.
  lines.push_back("Content-Type: " + call.contentType);
  if (!call.contentMd5.empty()) lines.push_back("Content-MD5: " + call.contentMd5);
  for (const auto& [name, value] : call.ossHeaders) lines.push_back(name + ": " + value);
  netfetch::HeaderList headers;
  for (const std::string& line : lines) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) return false;
    headers.release();
    headers.reset(grown);
  }

  Transfer transfer{&call.body, 0, &ticket_, answer, 0, std::chrono::seconds(StallSeconds())};
  if (answer) answer->clear();
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md5(nullptr, EVP_MD_CTX_free);
  if (sent) {
    *sent = {};
    md5.reset(EVP_MD_CTX_new());
    if (!md5 || !EVP_DigestInit_ex(md5.get(), EVP_md5(), nullptr)) return false;
    transfer.md5 = md5.get();
  }
  const std::string url = baseUrl_ + UrlPath("/" + request_.bucket + "/" + request_.objectKey) + call.subresource;
  CURL* h = handle_.get();
  // Options go, the connection stays.
  curl_easy_reset(h);
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  const int64_t bodySize = call.body.fd >= 0 ? call.body.size : static_cast<int64_t>(call.body.text.size());
  if (call.verb == "PUT") {
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bodySize));
  } else if (call.verb == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodySize));
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, call.verb.c_str());
  }
  curl_easy_setopt(h, CURLOPT_READFUNCTION, ReadBody);
  curl_easy_setopt(h, CURLOPT_READDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBuffer);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, KeepAnswer);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);

  const CURLcode result = curl_easy_perform(h);
  netfetch::LogIfTransferFailed(h, result, ("ossbridge: " + call.verb).c_str(), url);
  if (result != CURLE_OK) return false;
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return false;
  if (sent) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_DigestFinal_ex(md5.get(), digest, &length)) return false;
    sent->md5.assign(reinterpret_cast<const char*>(digest), length);
    curl_header* etag = nullptr;
    if (curl_easy_header(h, "ETag", 0, CURLH_HEADER, -1, &etag) == CURLHE_OK) sent->etag = etag->value;
  }
  return true;
}

}  // namespace ossbridge
