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

size_t AppendToBuffer(char* data, size_t size, size_t count, void* buffer) {
  try {
    static_cast<std::string*>(buffer)->append(data, size * count);
    return size * count;
  } catch (...) {
    return 0;  // out of memory: stop the transfer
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
  std::string received;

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
  curl_easy_setopt(h, CURLOPT_TIMEOUT, kRequestSeconds);
  const CURLcode result = curl_easy_perform(h);
  handle.reset();
  list->reset();

  response = CString(yc::FromUtf8(yc::UntilNul(std::string_view(received))));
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
