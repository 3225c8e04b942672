// The length probe and synchronous download exports.
#include "file_transfer.h"
#include "netfetch.h"

double NF_CURL_GetFileLenght(CString url) {
  try {
    return netfetch::ProbeContentLength(url);
  } catch (...) {
    return 0.0;
  }
}

int NF_CURL_DownloadFile(CString url, CString path) {
  try {
    return netfetch::DownloadToFile(url, path, {}, kNfMaxDownloadFileBytes) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
