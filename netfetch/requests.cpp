// POST and GET requests and the global start/end exports.
#include <algorithm>

#include "answer_request.h"
#include "base/failure_log.h"
#include "curl_session.h"
#include "netfetch.h"

namespace netfetch {
namespace {

// Runs a request and turns any exception into 0 with an empty response, so no exception leaves the
// exported functions.
template <typename F>
int Guarded(CString& response, F&& call) {
  try {
    return call();
  } catch (...) {
    yc::LogCaughtException("netfetch: request");
    // Clearing drops whatever part of an answer was written before the throw.
    response.Empty();
    return 0;
  }
}

// As Guarded, for an answer read apart into its status and its body.
template <typename F>
int GuardedApart(tagHttpAnswer& answer, F&& call) {
  // Stays 0 unless the request writes it, as when it throws before a status arrived.
  long status = 0;
  const int result = Guarded(answer.body, [&] { return call(status); });
  // Copied after Guarded returns, on success and failure alike, narrowed to the exported struct's
  // int32_t.
  answer.nStatus = static_cast<int32_t>(status);
  return result;
}

}  // namespace
}  // namespace netfetch

using netfetch::AnswerParts;
using netfetch::Method;

// EnsureCurlReady's bool becomes the exported 1 or 0.
int NF_CURL_Init() {
  return netfetch::EnsureCurlReady() ? 1 : 0;
}

// Tearing libcurl down while a detached download may still run would pull
// the ground from under it; the process end releases libcurl instead.
void NF_CURL_UnInit() {}

// The shorter overloads send no header lines and keep the full kNfMaxResponseBytes cap; they
// differ only in method and body.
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
    // GET passes no body pointer where POST passes &body.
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
    // std::min keeps a caller's larger limit from lifting the process-wide cap: asking for 100 MiB
    // still gives 64 MiB (64u << 20).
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

int NF_CURL_SendRequest(CString url, CString body, tagHttpAnswer& answer, std::vector<CString> headers,
                        size_t maxAnswerBytes) {
  // The lambda gets its status slot from GuardedApart, and AnswerParts::kBody has RequestAnswer
  // keep only the final body in answer.body.
  return netfetch::GuardedApart(answer, [&](long& status) {
    return netfetch::RequestAnswer(Method::Post, url, &body, answer.body, headers,
                                   std::min(maxAnswerBytes, kNfMaxResponseBytes), AnswerParts::kBody, &status);
  });
}

int NF_CURL_GetRequest(CString url, tagHttpAnswer& answer, std::vector<CString> headers, size_t maxAnswerBytes) {
  return netfetch::GuardedApart(answer, [&](long& status) {
    return netfetch::RequestAnswer(Method::Get, url, nullptr, answer.body, headers,
                                   std::min(maxAnswerBytes, kNfMaxResponseBytes), AnswerParts::kBody, &status);
  });
}
