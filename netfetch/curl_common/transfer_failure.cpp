/*
 * Builds a log-safe form of a URL and writes one failure line in one of three formats, depending
 * on whether a libcurl error, an HTTP status or both are present.
 */
#include "transfer_failure.h"

namespace netfetch {

std::string AddressForLog(std::string_view url) {
  const size_t schemeEnd = url.find("://");
  std::string_view scheme = schemeEnd == std::string_view::npos ? std::string_view() : url.substr(0, schemeEnd + 3);
  std::string_view rest = url.substr(scheme.size());
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string_view authority = rest.substr(0, rest.find('/'));
  const std::string_view path = rest.substr(authority.size());
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return std::string(scheme) + std::string(authority) + std::string(path);
}

void LogTransferFailure(const char* what, std::string_view url, long curlResult, long httpStatus) {
  // This is checked first, so no address is built while the log is off.
  if (!yc::FailureLogOn()) return;
  const std::string address = AddressForLog(url);
  if (curlResult != CURLE_OK && httpStatus > 0)
    yc::LogFailure("%s %s: curl error %ld, HTTP %ld", what, address.c_str(), curlResult, httpStatus);
  else if (curlResult != CURLE_OK)
    yc::LogFailure("%s %s: curl error %ld", what, address.c_str(), curlResult);
  else
    yc::LogFailure("%s %s: HTTP %ld", what, address.c_str(), httpStatus);
}

}  // namespace netfetch
