// Live previews: each refresh asks the relay for a screenshot of every phone
// on the page and downloads the pictures into the preview cache, one thread
// per phone, each reporting UM_TASK_RESULT with the file's path (or empty).
#pragma once

#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "service/service_records.h"
#include "task_message.h"

// One refresh on the calling thread. Skipped at once when another refresh
// holds the preview lock; a phone whose code is no safe file name, or whose
// previous download is still in flight, is skipped.
void RefreshPreviews(const TaskWindow& window, UINT message, const std::vector<tagPhoneInfo>& phones,
                     const CString& cacheDir);

// RefreshPreviews into the application's preview cache, reporting to `hWnd`.
void PreviewRefreshThread(HWND hWnd, UINT message, std::vector<tagPhoneInfo> phones);

// Downloads `url` to `path` and sends the path, or an empty text on failure,
// to the window (nothing when it is null). The windows' own downloads (QR
// images) use the HWND form of task_threads.h.
void DownloadFileThread(const TaskWindow& window, UINT message, CString url, CString path);

// PreviewRefreshThread on a detached thread; false when no thread could be started.
bool StartPreviewRefresh(HWND hWnd, UINT message, std::vector<tagPhoneInfo> phones);
