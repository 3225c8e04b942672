// The length probe and synchronous download exports.
#include "base/failure_log.h"
#include "file_transfer.h"
#include "netfetch.h"

// Exceptions are logged and return 0.0, the same value a failed probe returns.
double NF_CURL_GetFileLenght(CString url) {
  try {
    return netfetch::ProbeContentLength(url);
  } catch (...) {
    yc::LogCaughtException("netfetch: length probe");
    return 0.0;
  }
}

// Runs with no progress callback and the body capped at kNfMaxDownloadFileBytes; exceptions are
// logged and return 0.
int NF_CURL_DownloadFile(CString url, CString path) {
  try {
    return netfetch::DownloadToFile(url, path, {}, kNfMaxDownloadFileBytes) ? 1 : 0;
  } catch (...) {
    yc::LogCaughtException("netfetch: download");
    return 0;
  }
}
