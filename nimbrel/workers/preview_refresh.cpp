#include "preview_refresh.h"

#include <unistd.h>

#include <mutex>
#include <set>
#include <utility>

#include "base/image_header.h"
#include "detached.h"
#include "netfetch.h"
#include "preview_files.h"
#include "service/relay_api.h"
#include "worker_locks.h"

namespace {

// Previews whose download is still running, by file path: a refresh does not
// start a second transfer into the same file.
class InFlightPreviews {
 public:
  bool Begin(const CString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_.insert(path.str()).second;
  }
  void End(const CString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    paths_.erase(path.str());
  }

 private:
  std::mutex mutex_;
  std::set<std::u16string> paths_;
};

InFlightPreviews& InFlight() {
  static InFlightPreviews* previews = new InFlightPreviews;
  return *previews;
}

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

void Send(const TaskWindow& window, UINT message, CString text) {
  if (window.IsNull()) return;
  window.send(window.hwnd, message, reinterpret_cast<WPARAM>(&text), 0);
}

void RefreshOne(const TaskWindow& window, UINT message, const tagPhoneInfo& phone, const CString& cacheDir,
                bool landscape) {
  const CString path = PreviewFilePath(cacheDir, phone.padcode);
  if (path.IsEmpty() || !InFlight().Begin(path)) return;
  CString url;
  ApiPadScreenshot(phone.padcode, url);
  const bool started = RunDetached([window, message, url, path, landscape] {
    CString text = DownloadPicture(url, path);
    if (landscape && !text.IsEmpty() && MakeLandscapePreview(text).IsEmpty()) text = CString();
    Send(window, message, text);
    InFlight().End(path);
  });
  if (!started) InFlight().End(path);
}

}  // namespace

void RefreshPreviews(const TaskWindow& window, UINT message, const std::vector<tagPhoneInfo>& phones,
                     const CString& cacheDir, bool landscape) {
  PreviewLockHold hold;
  if (!hold.held()) return;
  for (const tagPhoneInfo& phone : phones) RefreshOne(window, message, phone, cacheDir, landscape);
}

void PreviewRefreshThread(HWND hWnd, UINT message, std::vector<tagPhoneInfo> phones, bool landscape) {
  RefreshPreviews(TaskWindow::Of(hWnd), message, phones, PreviewCacheDir(), landscape);
}

CString DownloadPicture(const CString& url, const CString& path) {
  if (url.IsEmpty() || !NF_CURL_DownloadFile(url, path)) return CString();
  if (yc::IsDecodableImageFile(path.ToUtf8())) return path;
  unlink(path.ToUtf8().c_str());
  return CString();
}

void DownloadFileThread(const TaskWindow& window, UINT message, CString url, CString path) {
  Send(window, message, DownloadPicture(url, path));
}

bool StartPreviewRefresh(HWND hWnd, UINT message, std::vector<tagPhoneInfo> phones, bool landscape) {
  return RunDetached([hWnd, message, phones = std::move(phones), landscape]() mutable {
    PreviewRefreshThread(hWnd, message, std::move(phones), landscape);
  });
}

