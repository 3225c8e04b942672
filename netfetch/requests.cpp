// POST and GET requests and the global start/end exports.
#include <string>

#include "base/textconv.h"
#include "curl_session.h"
#include "curl_trace.h"
#include "header_lines.h"
#include "netfetch.h"

namespace netfetch {
namespace {

constexpr long kRequestSeconds = 3;

struct AnswerBuffer {
  std::string bytes;
  bool tooLarge = false;
};

// Returning less than was handed over stops the transfer.
size_t AppendToBuffer(char* data, size_t size, size_t count, void* context) {
  auto* buffer = static_cast<AnswerBuffer*>(context);
  const size_t bytes = size * count;
  if (bytes > kNfMaxResponseBytes - buffer->bytes.size()) {
    buffer->tooLarge = true;
    return 0;
  }
  try {
    buffer->bytes.append(data, bytes);
    return bytes;
  } catch (...) {
    return 0;  // out of memory
  }
}

enum class Method { Get, Post };

int Request(Method method, const CString& url, const CString* body, CString& response,
            const std::vector<CString>& headers) {
  response.Empty();
  EasyHandle handle = NewEasyHandle();
  if (!handle) return 0;
  std::optional<HeaderList> list = BuildHeaderList(headers);
  if (!list) return 0;
  const std::string utf8Url = ToUtf8OrEmpty(url);
  const std::string utf8Body = body ? ToUtf8OrEmpty(*body) : std::string();
  AnswerBuffer received;

  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, list->get());
  if (method == Method::Post) curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_URL, utf8Url.c_str());
  if (method == Method::Post) curl_easy_setopt(h, CURLOPT_POSTFIELDS, utf8Body.c_str());
  ApplyVerboseTrace(h, "NETFETCH_VERBOSE");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendToBuffer);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_HEADER, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kRequestSeconds);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, kRequestSeconds);  // the whole exchange, not only silence
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kNfMaxResponseBytes));
  const CURLcode result = curl_easy_perform(h);
  handle.reset();
  list->reset();

  if (received.tooLarge || result == CURLE_FILESIZE_EXCEEDED) return 0;
  response = CString(yc::FromUtf8(received.bytes));
  return result == CURLE_OK ? 1 : 0;
}

template <typename F>
int Guarded(CString& response, F&& call) {
  try {
    return call();
  } catch (...) {
    response.Empty();
    return 0;
  }
}

}  // namespace
}  // namespace netfetch

using netfetch::Method;

int NF_CURL_Init() {
  return netfetch::EnsureCurlReady() ? 1 : 0;
}

// Tearing libcurl down while a detached download may still run would pull
// the ground from under it; the process end releases libcurl instead.
void NF_CURL_UnInit() {}

int NF_CURL_SendRequest(CString url, CString body, CString& response) {
  return netfetch::Guarded(response, [&] { return netfetch::Request(Method::Post, url, &body, response, {}); });
}

int NF_CURL_SendRequest(CString url, CString body, CString& response, std::vector<CString> headers) {
  return netfetch::Guarded(response,
                           [&] { return netfetch::Request(Method::Post, url, &body, response, headers); });
}

int NF_CURL_GetRequest(CString url, CString& response) {
  return netfetch::Guarded(response, [&] { return netfetch::Request(Method::Get, url, nullptr, response, {}); });
}

int NF_CURL_GetRequest(CString url, CString& response, std::vector<CString> headers) {
  return netfetch::Guarded(response,
                           [&] { return netfetch::Request(Method::Get, url, nullptr, response, headers); });
}
