// Netfetch: plain HTTP functions over libcurl. Every call runs on the
// caller's thread (the background download excepted), reports through its
// result and throws nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/cstring.h"

#define NF_API __attribute__((visibility("default")))

// Progress of the one background download; callers get copies of it.
struct tagTaskInfo {
  int32_t nState;            // 0 idle, 1 starting, 2 downloading, 3 finished, 6 failed
  char16_t szUrl[260];       // NUL-terminated
  char16_t szPath[260];      // NUL-terminated
  uint32_t nTotalSize;       // announced length; 4294967295 when none was announced
  uint32_t nDownloadSize;    // bytes received so far
  float fPercent;            // 0 while the total is unknown
  uint32_t nReserved;
};

// libcurl is initialised once per process, on first use; these two exist for
// callers that want to do it early. UnInit leaves libcurl initialised because
// a background download may still be running.
NF_API int NF_CURL_Init();
NF_API void NF_CURL_UnInit();

// Largest answer a request accepts, status line and headers included: well
// above the largest real one (a group of 100,000 phones is about 25 MB).
inline constexpr size_t kNfMaxResponseBytes = 64u << 20;

// Largest file NF_CURL_DownloadFile stores: far above a real screenshot or
// QR image.
inline constexpr size_t kNfMaxDownloadFileBytes = 32u << 20;

// POST and GET with header lines sent in the given order. `response` receives
// the answer's status line and headers followed by its body, whole (a NUL
// byte in it is kept), also when the transfer failed part-way. 1 when the
// transfer completed (any HTTP status), 0 on a failed transfer or a header
// line holding CR or LF. At most 3 s for the whole exchange. An answer above
// kNfMaxResponseBytes is refused: 0 and an empty response; one that declares
// a longer body is refused before any of it is read.
NF_API int NF_CURL_SendRequest(CString url, CString body, CString& response);
NF_API int NF_CURL_SendRequest(CString url, CString body, CString& response,
                               std::vector<CString> headers);
NF_API int NF_CURL_GetRequest(CString url, CString& response);
NF_API int NF_CURL_GetRequest(CString url, CString& response, std::vector<CString> headers);
// As above, with the answer held to `maxAnswerBytes` (never above
// kNfMaxResponseBytes): a caller that knows how large its answer can be
// refuses a hostile one before it costs seconds and memory.
NF_API int NF_CURL_SendRequest(CString url, CString body, CString& response, std::vector<CString> headers,
                               size_t maxAnswerBytes);
NF_API int NF_CURL_GetRequest(CString url, CString& response, std::vector<CString> headers, size_t maxAnswerBytes);

// An answer read apart: the final response's HTTP status (0 when none came)
// and its body alone, without the status line and the header lines.
struct tagHttpAnswer {
  int32_t nStatus = 0;
  CString body;
};

// As the two calls above, with the answer read apart: `answer.body` holds
// what arrived of the final response's body (a NUL byte in it is kept), so
// no header line can pass for part of it. 1 when the transfer completed,
// whatever the status.
NF_API int NF_CURL_SendRequest(CString url, CString body, tagHttpAnswer& answer, std::vector<CString> headers,
                               size_t maxAnswerBytes);
NF_API int NF_CURL_GetRequest(CString url, tagHttpAnswer& answer, std::vector<CString> headers, size_t maxAnswerBytes);

// Length announced by a HEAD request: 0 on failure, -1 when none is announced.
NF_API double NF_CURL_GetFileLenght(CString url);

// Downloads an http(s) URL into `path` (folders created); the file is
// replaced only when a complete answer with a status below 400 and of at most
// kNfMaxDownloadFileBytes arrived.
NF_API int NF_CURL_DownloadFile(CString url, CString path);

// Background download: 1 when the worker was started. One runs at a time.
NF_API int NF_CURL_Download(CString url, CString path);
NF_API void NF_CURL_WaitDownloadFinish();
NF_API void NF_CURL_QueryDownloadInfo(tagTaskInfo& info);

// Multipart upload of the fixed test picture to the service; 1 when the
// transfer completed.
NF_API int NF_CURL_UploadFile(CString unused, std::vector<CString> headers);
