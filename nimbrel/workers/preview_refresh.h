// Live previews: each refresh asks the relay for a screenshot of every phone
// on the page and fetches each picture on a thread of its own, which also
// decodes it and scales it to the tile (preview_picture.h), so the window's
// thread only swaps a tile-sized picture. A picture that has not changed is
// not fetched again (a conditional request names its tag) nor decoded again
// while its tile shows it; one that was refused (more pixels than may be
// decoded, or data that cannot be) is neither fetched nor decoded again until
// it changes.
#pragma once

#include <cstdint>
#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "service/service_records.h"
#include "task_message.h"

// What one refresh is for: the phones of the window's page and their tiles.
struct PreviewPage {
  std::vector<tagPhoneInfo> phones;
  int tileWidth = 0;
  int tileHeight = 0;
  // The tiles lie on their side: each picture is turned a quarter
  // counter-clockwise before it is fitted.
  bool landscape = false;
  // Parallel to phones: the QImage::cacheKey of the picture each tile shows
  // when that picture has the tiles' size, else 0 (a missing entry is 0).
  std::vector<int64_t> shown;
};

// Each phone's report (UM_TASK_RESULT): wParam points at the path of its
// preview file, or at an empty text when the screenshot or the download
// failed or the picture was refused; lParam points at the picture made for
// the tile (a const QImage*, tileWidth x tileHeight), or is 0 with an empty
// text. Both are valid during the call only. A phone whose picture is
// unchanged and either shown by its tile already or refused gets no report.

// One refresh on the calling thread. Skipped at once when another refresh
// holds the preview lock; a phone whose code is no safe file name, or whose
// previous download is still in flight, is skipped.
void RefreshPreviews(const TaskWindow& window, UINT message, const PreviewPage& page, const CString& cacheDir);

// RefreshPreviews into the application's preview cache, reporting to `hWnd`.
void PreviewRefreshThread(HWND hWnd, UINT message, PreviewPage page);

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
bool StartPreviewRefresh(HWND hWnd, UINT message, PreviewPage page);
