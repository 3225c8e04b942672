/*
 * Starts refreshes of the phones' previews and downloads single pictures for a window.
 * StartPreviewRefresh runs PreviewRefreshThread on a detached thread, and that thread calls
 * RefreshPreviews with the application's cache directory. RefreshPreviews tries the preview lock
 * once and builds a tile for each phone. It then hands each phone to RefreshOne, which claims that
 * phone's file path, asks the relay for a screenshot address and fetches it on a detached thread
 * of its own. The path stays claimed until that thread's report has been handled.
 */
#include "preview_refresh.h"

#include <unistd.h>

#include <utility>

#include "base/image_header.h"
#include "detached.h"
#include "netfetch.h"
#include "preview_files.h"
#include "preview_update.h"
#include "service/relay_api.h"
#include "worker_locks.h"

namespace {

// Takes the lock without waiting and unlocks only when it got it, so a refresh that lost the race
// never releases another refresh's lock.
class PreviewLockHold {
 public:
  PreviewLockHold() : held_(PreviewLock().TryLock()) {}
  ~PreviewLockHold() {
    if (held_) PreviewLock().Unlock();
  }
  bool held() const { return held_; }

 private:
  bool held_;
};

// wParam is the address of this call's own copy of the text, which is valid only because the send
// is synchronous. A null picture gives lParam 0.
void Send(const TaskWindow& window, UINT message, CString text, const QImage* picture = nullptr) {
  if (window.IsNull()) return;
  window.send(window.hwnd, message, reinterpret_cast<WPARAM>(&text), reinterpret_cast<LPARAM>(picture));
}

void RefreshOne(const TaskWindow& window, UINT message, const tagPhoneInfo& phone, const CString& cacheDir,
                const PreviewTile& tile) {
  const CString path = PreviewFilePath(cacheDir, phone.padcode);
  // An unsafe code yields an empty path, so no relay request is made. A false Begin means this
  // path's download is still running, so the phone is skipped.
  if (path.IsEmpty() || !BeginPreviewUpdate(path)) return;
  CString url;
  ApiPadScreenshot(phone.padcode, url);
  // Captures are by value, so the thread owns the address, path and tile after RefreshOne has
  // returned.
  const bool started = RunDetached([window, message, url, path, tile] {
    const PreviewUpdate update = UpdatePreview(url, path, tile);
    if (update.report) Send(window, message, update.path, update.picture.isNull() ? nullptr : &update.picture);
    // End comes after the send, so the same phone cannot start again before the window has handled
    // this report.
    EndPreviewUpdate(path);
  });
  // Without a thread the claim is dropped here, so the next refresh can try this phone again.
  if (!started) EndPreviewUpdate(path);
}

}  // namespace

void RefreshPreviews(const TaskWindow& window, UINT message, const PreviewPage& page, const CString& cacheDir) {
  PreviewLockHold hold;
  if (!hold.held()) return;
  for (size_t i = 0; i < page.phones.size(); ++i) {
    // A missing entry in shown counts as 0. For example, with three phones and one shown key, the
    // second and third tiles get 0.
    const PreviewTile tile{QSize(page.tileWidth, page.tileHeight), page.landscape,
                           i < page.shown.size() ? page.shown[i] : 0};
    RefreshOne(window, message, page.phones[i], cacheDir, tile);
  }
}

void PreviewRefreshThread(HWND hWnd, UINT message, PreviewPage page) {
  RefreshPreviews(TaskWindow::Of(hWnd), message, page, PreviewCacheDir());
}

CString DownloadPicture(const CString& url, const CString& path) {
  if (url.IsEmpty() || !NF_CURL_DownloadFile(url, path)) return CString();
  if (yc::IsDecodableImageFile(path.ToUtf8())) return path;
  // A file that arrived but is no decodable picture is removed.
  unlink(path.ToUtf8().c_str());
  return CString();
}

void DownloadFileThread(const TaskWindow& window, UINT message, CString url, CString path) {
  Send(window, message, DownloadPicture(url, path));
}

bool StartPreviewRefresh(HWND hWnd, UINT message, PreviewPage page) {
  return RunDetached([hWnd, message, page = std::move(page)]() mutable {
    PreviewRefreshThread(hWnd, message, std::move(page));
  });
}
