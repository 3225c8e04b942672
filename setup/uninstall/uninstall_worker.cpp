#include "uninstall_worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "base/atomic_file.h"
#include "base/desktop_entry.h"
#include "base/failure_log.h"
#include "base/paths.h"
#include "base/registry_store.h"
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
std::atomic<bool> g_removed{false};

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

// Decides what this run may do, from the entry and the folder it runs from.
UninstallOutcome Decide() {
  UninstallOutcome outcome;
  const std::string self = SelfPath();
  outcome.programFolder = ProgramFolder();
  const std::string location = Native(UK_GetUninstallInstallLocation(ycsetup::kBrandKey));
  outcome.installDir = location.empty() ? std::string() : FolderText(location);
  // A folder this user cannot change is a machine install's: its entry and
  // files are root's, whatever entry this user may have of their own.
  if (!yc::IsSuperUser() && access(outcome.programFolder.c_str(), W_OK) != 0) {
    outcome.verdict = UninstallVerdict::kNeedsAdmin;
  } else if (outcome.installDir.empty() || outcome.installDir.front() != '/' ||
             ycsetup::RealFolderPath(outcome.installDir) != outcome.programFolder) {
    outcome.verdict = UninstallVerdict::kNotThisFolder;
  } else if (std::u16string why = ycsetup::WhyNotRemovable(outcome.installDir, self); !why.empty()) {
    outcome.verdict = UninstallVerdict::kRefused;
    outcome.refusal = std::move(why);
  } else {
    outcome.verdict = UninstallVerdict::kRemoved;
  }
  return outcome;
}

// A launcher is the install's when it starts a program of its folder.
bool Launches(const std::string& launcher, const std::string& program) {
  std::string text;
  return yc::ReadWholeFile(launcher, text) == yc::ReadResult::kOk &&
         text.find("\nExec=" + yc::DesktopExecValue({program}) + "\n") != std::string::npos;
}

void RemoveShortcuts(const std::string& dir) {
  const std::string client = dir + ycsetup::kClientProgram;
  const std::string product = Native(CString(ycsetup::kProductName));
  // The desktop launcher is the invoking user's, and may be another install's.
  ycsetup::RunAsInvokingUser([&] {
    const std::string desktop = yc::ShellFolderPath(yc::ShellFolder::kDesktop) + product + ".desktop";
    if (Launches(desktop, client)) unlink(desktop.c_str());
    return true;
  });
  const std::string menu = yc::ShellFolderPath(yc::ShellFolder::kStartMenu) + product + "/";
  if (Launches(menu + product + ".desktop", client)) UK_DeleteDirectory(CString::FromUtf8(menu));
}

void RemoveFiles() {
  const std::string& dir = g_outcome.installDir;
  const std::string self = SelfPath();
  const std::string selfName = self.substr(self.rfind('/') + 1);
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

// What the suite made for this user (or, as root, for the machine) and no
// longer uses once its install is gone: the emptied registry store, the key
// of the remembered password when no settings file is left to use it, and
// the per-user programs folder when empty.
void RemoveLeftovers() {
  yc::RemoveEmptyStore(yc::RegistryHive::kLocalMachine);
  yc::RemoveEmptyStore(yc::RegistryHive::kCurrentUser);
  if (yc::IsSuperUser()) return;
  if (const std::string config = yc::XdgConfigHome(); !config.empty()) {
    const std::string folder = config + "yaochuan/";
    if (access((folder + "Config.ini").c_str(), F_OK) != 0) unlink((folder + "login.key").c_str());
    rmdir(folder.c_str());
  }
  const std::string programs = yc::ShellFolderPath(yc::ShellFolder::kProgramFiles);
  if (!programs.empty() && std::string(yc::DirOf(g_outcome.installDir.substr(0, g_outcome.installDir.size() - 1))) == programs)
    rmdir(programs.c_str());
}

}  // namespace

const UninstallOutcome& LastOutcome() { return g_outcome; }

std::string ProgramFolder() {
  const std::string self = SelfPath();
  return ycsetup::RealFolderPath(std::string(yc::DirOf(self)));
}

bool WillRemoveFiles() { return Decide().verdict == UninstallVerdict::kRemoved; }

void UninstallThreadProc() {
  const CString key(ycsetup::kBrandKey);
  g_outcome = Decide();
  g_lessonDir = Native(UK_GetRegistryProgram(key, u"LessonDir"));
  g_cacheDir = Native(UK_GetRegistryProgram(key, u"CacheDir"));

  if (g_outcome.verdict == UninstallVerdict::kRemoved) {
    // Another user's client is theirs to end, unless the install serves the
    // whole machine.
    const auto user = ycsetup::FindInvokingUser();
    if (yc::IsSuperUser() || user)
      ycsetup::EndProcessesNamed(ycsetup::kRelatedClient,
                                 yc::IsSuperUser() ? std::nullopt : std::optional<uid_t>(user->uid));
    RemoveShortcuts(g_outcome.installDir);
    if (!UK_DelUninstall(key)) yc::LogFailure("uninstall: the uninstall entry cannot be removed");
    RemoveFiles();
    g_removed.store(true);
  }
  Send(WM_UNINSTALL_DONE, 0);
}

CString OutcomeText(const UninstallOutcome& outcome) {
  switch (outcome.verdict) {
    case UninstallVerdict::kNeedsAdmin:
      return u"这是为本机所有用户安装的曜川云手机，卸载需要管理员权限，未删除任何内容。请以管理员身份运行：\nsudo " +
             CString::FromUtf8(outcome.programFolder + ycsetup::kUninstallProgram);
    case UninstallVerdict::kNotThisFolder:
      return u"未找到此目录的安装记录，未删除任何内容：\n" + CString::FromUtf8(outcome.programFolder);
    case UninstallVerdict::kRefused:
      return u"安装目录不能安全地清空（" + CString(outcome.refusal) +
             u"），未删除任何文件，快捷方式和安装记录均已保留：\n" + CString::FromUtf8(outcome.installDir);
    case UninstallVerdict::kRemoved:
      break;
  }
  if (outcome.remains.empty()) return CString();
  CString text(u"以下文件未能删除，请手动删除：");
  const size_t shown = outcome.remains.size() < 5 ? outcome.remains.size() : 5;
  for (size_t i = 0; i < shown; ++i) text += u"\n" + CString::FromUtf8(outcome.remains[i]);
  if (outcome.remains.size() > shown) text += CString::Formatted(u"\n等 %d 项", static_cast<int>(outcome.remains.size()));
  return text;
}

void RemoveSelf() {
  if (!g_removed.load()) return;
  const std::string self = SelfPath();
  if (self.rfind(g_outcome.installDir, 0) != 0) return;
  if (unlink(self.c_str()) != 0)
    yc::LogFailure("uninstall: %s cannot remove itself: %s", self.c_str(), strerror(errno));
  rmdir(g_outcome.installDir.c_str());
  if (g_outcome.remains.empty()) RemoveLeftovers();
}
