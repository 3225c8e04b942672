// Live previews: each refresh asks the relay for a screenshot of every phone
// on the page and downloads the pictures into the preview cache, one thread
// per phone, each reporting UM_TASK_RESULT with the file's path (or empty).
// In landscape the same thread also writes the turned copy, so the window's
// thread never decodes a picture the service sent.
#pragma once

#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "service/service_records.h"
#include "task_message.h"

// One refresh on the calling thread. Skipped at once when another refresh
// holds the preview lock; a phone whose code is no safe file name, or whose
// previous download is still in flight, is skipped. With `landscape` each
// preview's turned copy (MakeLandscapePreview) is written before its path is
// reported; a preview that cannot be turned reports an empty text.
void RefreshPreviews(const TaskWindow& window, UINT message, const std::vector<tagPhoneInfo>& phones,
                     const CString& cacheDir, bool landscape);

// RefreshPreviews into the application's preview cache, reporting to `hWnd`.
void PreviewRefreshThread(HWND hWnd, UINT message, std::vector<tagPhoneInfo> phones, bool landscape);

// Downloads the picture at `url` to `path`: `path`, or an empty text when
// the download failed or what arrived is no picture that may be decoded
// (yc::IsDecodableImageFile: a PNG, JPEG or BMP header within the pixel
// bound); such a file is removed.
CString DownloadPicture(const CString& url, const CString& path);

// DownloadPicture, then sends its result to the window (nothing when it is
// null). The windows' own downloads (QR images) use the HWND form of
// task_threads.h.
void DownloadFileThread(const TaskWindow& window, UINT message, CString url, CString path);

// PreviewRefreshThread on a detached thread; false when no thread could be started.
bool StartPreviewRefresh(HWND hWnd, UINT message, std::vector<tagPhoneInfo> phones, bool landscape);
