// A failed transfer, written to the suite's log (base/failure_log.h) as what
// was asked, the address without its user, query or fragment (where a
// signature or token would travel), libcurl's result and the HTTP status.
// Never a header or a body.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

#include "base/failure_log.h"

namespace netfetch {

// "scheme://host[:port]/path" of `url`: no user, password, query or fragment.
std::string AddressForLog(std::string_view url);

// Logs one line: "<what> <address>: curl error <n>" and/or "HTTP <status>".
void LogTransferFailure(const char* what, std::string_view url, long curlResult, long httpStatus);

// After curl_easy_perform: logs a result other than CURLE_OK or a status
// outside 2xx. Inline, so a caller that loads libcurl by hand and lacks
// curl_easy_getinfo never links it unless it calls this.
inline void LogIfTransferFailed(CURL* handle, CURLcode result, const char* what, std::string_view url) {
  if (!yc::FailureLogOn()) return;
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  if (result != CURLE_OK || status < 200 || status > 299) LogTransferFailure(what, url, result, status);
}

}  // namespace netfetch
