// POST and GET requests and the global start/end exports.
#include <algorithm>

#include "answer_request.h"
#include "base/failure_log.h"
#include "curl_session.h"
#include "netfetch.h"

namespace netfetch {
namespace {

template <typename F>
int Guarded(CString& response, F&& call) {
  try {
    return call();
  } catch (...) {
    yc::LogCaughtException("netfetch: request");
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
  return netfetch::Guarded(response, [&] {
    return netfetch::RequestAnswer(Method::Post, url, &body, response, {}, kNfMaxResponseBytes);
  });
}

int NF_CURL_SendRequest(CString url, CString body, CString& response, std::vector<CString> headers) {
  return netfetch::Guarded(response, [&] {
    return netfetch::RequestAnswer(Method::Post, url, &body, response, headers, kNfMaxResponseBytes);
  });
}

int NF_CURL_GetRequest(CString url, CString& response) {
  return netfetch::Guarded(response, [&] {
    return netfetch::RequestAnswer(Method::Get, url, nullptr, response, {}, kNfMaxResponseBytes);
  });
}

int NF_CURL_GetRequest(CString url, CString& response, std::vector<CString> headers) {
  return netfetch::Guarded(response, [&] {
    return netfetch::RequestAnswer(Method::Get, url, nullptr, response, headers, kNfMaxResponseBytes);
  });
}

int NF_CURL_SendRequest(CString url, CString body, CString& response, std::vector<CString> headers,
                        size_t maxAnswerBytes) {
  return netfetch::Guarded(response, [&] {
    return netfetch::RequestAnswer(Method::Post, url, &body, response, headers,
                                   std::min(maxAnswerBytes, kNfMaxResponseBytes));
  });
}

int NF_CURL_GetRequest(CString url, CString& response, std::vector<CString> headers, size_t maxAnswerBytes) {
  return netfetch::Guarded(response, [&] {
    return netfetch::RequestAnswer(Method::Get, url, nullptr, response, headers,
                                   std::min(maxAnswerBytes, kNfMaxResponseBytes));
  });
}
