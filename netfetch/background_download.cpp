// The one background download and its progress record. The record is shared
// by the caller's threads and the worker, so every access takes its lock;
// the lock and the record are never destroyed, so a worker still running at
// exit touches nothing freed.
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/failure_log.h"
#include "base/textconv.h"
#include "file_transfer.h"
#include "netfetch.h"

namespace netfetch {
namespace {

constexpr int kIdle = 0, kStarting = 1, kDownloading = 2, kFinished = 3, kFailed = 6;
constexpr uint32_t kUnknownTotal = 0xFFFFFFFFu;
constexpr size_t kTextCapacity = 260;

struct Progress {
  std::mutex lock;
  tagTaskInfo info{};
};

Progress& Shared() {
  static Progress* progress = new Progress();
  return *progress;
}

tagTaskInfo Snapshot() {
  Progress& p = Shared();
  std::lock_guard guard(p.lock);
  return p.info;
}

void SetState(int state) {
  Progress& p = Shared();
  std::lock_guard guard(p.lock);
  p.info.nState = state;
}

void CountBlock(size_t bytes) {
  Progress& p = Shared();
  std::lock_guard guard(p.lock);
  tagTaskInfo& info = p.info;
  info.nDownloadSize += static_cast<uint32_t>(bytes);
  if (info.nTotalSize != 0 && info.nTotalSize != kUnknownTotal)
    info.fPercent = static_cast<float>(info.nDownloadSize) / static_cast<float>(info.nTotalSize) * 100.0f;
}

void CopyText(char16_t (&field)[kTextCapacity], std::u16string_view text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), text.size() * sizeof(char16_t));
}

void DownloadWorker(CString url, CString path) {
  try {
    SetState(kDownloading);
    const bool done = DownloadToFile(url, path, CountBlock);
    SetState(done ? kFinished : kFailed);
  } catch (...) {
    yc::LogCaughtException("netfetch: background download");
    SetState(kFailed);
  }
}

// Returns once six readings 100 ms apart in a row found no download starting
// or running.
void WaitDownloadIdle() {
  int quietReadings = 0;
  for (;;) {
    const int state = Snapshot().nState;
    if (state == kStarting || state == kDownloading) {
      quietReadings = 0;
    } else if (++quietReadings > 5) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Claims the record for a new download; false when another one holds it.
bool ClaimRecord(std::u16string_view url, std::u16string_view path) {
  Progress& p = Shared();
  std::lock_guard guard(p.lock);
  tagTaskInfo& info = p.info;
  if (info.nState != kIdle && info.nState != kFinished && info.nState != kFailed) return false;
  info.nState = kStarting;
  info.nTotalSize = 0;
  info.nDownloadSize = 0;
  info.fPercent = 0.0f;
  info.nReserved = 0;
  CopyText(info.szUrl, url);
  CopyText(info.szPath, path);
  return true;
}

// Stores the probed length (its low 32 bits, so "unknown" reads 4294967295);
// a length of 0 releases the record and refuses the download.
bool RecordTotal(double probed) {
  Progress& p = Shared();
  std::lock_guard guard(p.lock);
  const auto whole = std::isfinite(probed) ? static_cast<long long>(probed) : 0LL;
  p.info.nTotalSize = static_cast<uint32_t>(static_cast<unsigned long long>(whole));
  if (p.info.nTotalSize == 0) p.info.nState = kIdle;
  return p.info.nTotalSize != 0;
}

int StartDownload(const CString& url, const CString& path) {
  const std::u16string_view urlText = yc::UntilNul(std::u16string_view(url.str()));
  const std::u16string_view pathText = yc::UntilNul(std::u16string_view(path.str()));
  if (urlText.size() >= kTextCapacity || pathText.size() >= kTextCapacity) return 0;
  WaitDownloadIdle();
  if (!ClaimRecord(urlText, pathText)) return 0;
  try {
    if (!RecordTotal(ProbeContentLength(CString(urlText)))) return 0;
    std::thread(DownloadWorker, CString(urlText), CString(pathText)).detach();
  } catch (...) {
    yc::LogCaughtException("netfetch: background download");
    SetState(kFailed);  // never leave the record claimed by nobody
    return 0;
  }
  return 1;
}

}  // namespace
}  // namespace netfetch

int NF_CURL_Download(CString url, CString path) {
  try {
    return netfetch::StartDownload(url, path);
  } catch (...) {
    return 0;
  }
}

void NF_CURL_WaitDownloadFinish() {
  try {
    netfetch::WaitDownloadIdle();
  } catch (...) {
  }
}

void NF_CURL_QueryDownloadInfo(tagTaskInfo& info) {
  try {
    info = netfetch::Snapshot();
  } catch (...) {
  }
}
