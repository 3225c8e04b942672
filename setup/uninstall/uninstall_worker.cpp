#include "uninstall_worker.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "base/paths.h"
#include "base/shell_folders.h"
#include "install_layout.h"
#include "processes.h"
#include "uninstall_plan.h"
#include "utilkit.h"

namespace {

using namespace std::chrono_literals;

UninstallOutcome g_outcome;
std::string g_lessonDir;
std::string g_cacheDir;
std::atomic<bool> g_progressRunning{false};

void Send(UINT msg, WPARAM wParam) {
  if (HWND wnd = g_hMainWnd.load()) DuiLib::SendMessage(wnd, msg, wParam, 0);
}

std::string Native(const CString& path) {
  std::string out;
  yc::ToNativePath(path.str(), out);
  return out;
}

std::string FolderText(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string SelfPath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool Inside(const std::string& folder, const std::string& dir) {
  return !folder.empty() && FolderText(folder).rfind(dir, 0) == 0;
}

// Bytes still to be deleted: the install folder without the kept folders
// inside it.
int64_t GetRemainingLength() {
  const std::string& dir = g_outcome.installDir;
  auto length = [](const std::string& folder) {
    return static_cast<int64_t>(UK_GetFolderLength(CString::FromUtf8(folder)) & INT64_MAX);
  };
  int64_t remaining = length(dir);
  if (Inside(g_lessonDir, dir)) remaining -= length(g_lessonDir);
  if (Inside(g_cacheDir, dir)) remaining -= length(g_cacheDir);
  return remaining < 0 ? 0 : remaining;
}

void UninstallProgressThreadProc() {
  const int64_t total = GetRemainingLength();
  while (g_progressRunning.load()) {
    if (total > 0) {
      const double done = 1.0 - static_cast<double>(GetRemainingLength()) / static_cast<double>(total);
      const int percent = static_cast<int>(done * 100.0);
      Send(WM_UNINSTALL_PROGRESS, static_cast<WPARAM>(percent < 0 ? 0 : percent > 100 ? 100 : percent));
    }
    std::this_thread::sleep_for(300ms);
  }
}

void RemoveFiles() {
  const std::string& dir = g_outcome.installDir;
  const std::string self = SelfPath();
  const std::string selfName = self.substr(self.rfind('/') + 1);
  if (dir.empty() || !ycsetup::IsRemovableInstallFolder(dir, self)) return;
  g_outcome.folderRemoved = true;
  // Raised before the thread starts, so a quick removal cannot lower it
  // first and leave the thread running on.
  g_progressRunning.store(true);
  std::thread(UninstallProgressThreadProc).detach();
  for (const auto& entry : ycsetup::EntriesToRemove(ycsetup::ListTopLevel(dir), dir, g_lessonDir, g_cacheDir, selfName)) {
    const CString path = CString::FromUtf8(dir + entry.name + (entry.folder ? "/" : ""));
    if (entry.folder) UK_DeleteDirectory(path);
    else UK_DeleteFile(path);
  }
  g_progressRunning.store(false);
  for (const auto& entry : ycsetup::EntriesToRemove(ycsetup::ListTopLevel(dir), dir, g_lessonDir, g_cacheDir, selfName))
    g_outcome.remains.push_back(dir + entry.name);
}

}  // namespace

const UninstallOutcome& LastOutcome() { return g_outcome; }

void UninstallThreadProc() {
  const CString key(ycsetup::kBrandKey);
  const std::string location = Native(UK_GetUninstallInstallLocation(key));
  g_outcome = {};
  g_outcome.installDir = location.empty() ? std::string() : FolderText(location);
  g_lessonDir = Native(UK_GetRegistryProgram(key, u"LessonDir"));
  g_cacheDir = Native(UK_GetRegistryProgram(key, u"CacheDir"));

  // Another user's client is theirs to end, unless the install serves the
  // whole machine.
  const auto user = ycsetup::FindInvokingUser();
  if (yc::IsSuperUser() || user)
    ycsetup::EndProcessesNamed(ycsetup::kRelatedClient,
                               yc::IsSuperUser() ? std::nullopt : std::optional<uid_t>(user->uid));

  const CString product(ycsetup::kProductName);
  UK_DeleteFile(UK_GetDesktopDir() + product + u".desktop");
  UK_DeleteDirectory(UK_GetCommonStartMenuDir() + product + u"/");
  UK_DelUninstall(key);
  RemoveFiles();
  Send(WM_UNINSTALL_DONE, 0);
}

void RemoveSelf() {
  if (!g_outcome.folderRemoved) return;
  const std::string self = SelfPath();
  if (self.rfind(g_outcome.installDir, 0) != 0) return;
  unlink(self.c_str());
  rmdir(g_outcome.installDir.c_str());
}
