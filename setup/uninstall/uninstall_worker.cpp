#include "uninstall_worker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>

#include "base/failure_log.h"
#include "base/folder_handle.h"
#include "base/paths.h"
#include "base/registry_store.h"
#include "base/shell_folders.h"
#include "install_folder.h"
#include "install_layout.h"
#include "launchers.h"
#include "processes.h"
#include "setup_lock.h"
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

// Bytes still to be deleted: the install folder without the kept folders
// inside it.
int64_t GetRemainingLength() {
  const std::string& dir = g_outcome.installDir;
  auto length = [](const std::string& folder) {
    return static_cast<int64_t>(UK_GetFolderLength(CString::FromUtf8(folder)) & INT64_MAX);
  };
  int64_t remaining = length(dir);
  if (ycsetup::IsInsideInstallFolder(g_lessonDir, dir)) remaining -= length(g_lessonDir);
  if (ycsetup::IsInsideInstallFolder(g_cacheDir, dir)) remaining -= length(g_cacheDir);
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
             yc::RealFolderPath(outcome.installDir) != outcome.programFolder) {
    outcome.verdict = UninstallVerdict::kNotThisFolder;
  } else if (std::u16string why = ycsetup::WhyNotRemovable(outcome.installDir, self); !why.empty()) {
    outcome.verdict = UninstallVerdict::kRefused;
    outcome.refusal = std::move(why);
  } else if (std::u16string fault = yc::IsSuperUser() ? ycsetup::FolderFaultText(yc::JudgeFolderForRoot(outcome.installDir))
                                                       : std::u16string();
             !fault.empty()) {
    // Root removes only from a folder nobody else could have swapped.
    outcome.verdict = UninstallVerdict::kRefused;
    outcome.refusal = std::move(fault);
  } else {
    outcome.verdict = UninstallVerdict::kRemoved;
  }
  return outcome;
}

// Removes the desktop launcher the install recorded, as the owner of the
// desktop it lies on (another account's, when root installed for another
// user than the one it uninstalls for); the launcher of the invoking user's
// desktop when none was recorded. The launcher left behind, or nothing.
std::optional<std::string> RemoveDesktopLauncher(const std::string& client) {
  const std::string recorded = Native(UK_GetRegistryProgram(ycsetup::kBrandKey, ycsetup::kDesktopLauncherValue));
  if (recorded.empty()) {
    std::string desktop;
    const bool gone = ycsetup::RunAsInvokingUser(
        [&](std::string& said) {
          said = yc::ShellFolderPath(yc::ShellFolder::kDesktop) + Native(CString(ycsetup::kProductName)) + ".desktop";
          return ycsetup::RemoveLauncherOf(said, client);
        },
        &desktop);
    return gone ? std::nullopt : std::optional<std::string>(desktop);
  }
  const auto remove = [&](std::string&) { return ycsetup::RemoveLauncherOf(recorded, client); };
  std::string unused;
  struct stat st{};
  bool gone = false;
  if (lstat(std::string(yc::DirOf(recorded)).c_str(), &st) != 0) {
    gone = errno == ENOENT;
  } else if (!yc::IsSuperUser() || st.st_uid == 0) {
    gone = remove(unused);
  } else {
    const auto owner = ycsetup::FindUser(st.st_uid);
    gone = owner && ycsetup::RunAsUser(*owner, remove);
  }
  return gone ? std::nullopt : std::optional<std::string>(recorded);
}

// Removes the install's launchers; returns those left behind.
std::vector<std::string> RemoveShortcuts(const std::string& dir) {
  std::vector<std::string> left;
  const std::string client = dir + ycsetup::kClientProgram;
  const std::string product = Native(CString(ycsetup::kProductName));
  if (const auto desktop = RemoveDesktopLauncher(client)) left.push_back(*desktop);
  const std::string menus = yc::ShellFolderPath(yc::ShellFolder::kStartMenu);
  const std::string menu = menus + product + "/";
  const std::pair<std::string, std::string> launchers[] = {
      {menu + product + ".desktop", client},
      {menu + Native(CString(ycsetup::kUninstallShortcut)) + ".desktop", dir + ycsetup::kUninstallProgram}};
  for (const auto& [file, program] : launchers)
    if (!ycsetup::RemoveLauncherOf(file, program)) left.push_back(file);
  // The menu folder goes when nothing else is left in it.
  if (const yc::OpenedFolder folder = yc::OpenWritableFolder(menus, false, 0); folder.ok())
    unlinkat(folder.fd.get(), product.c_str(), AT_REMOVEDIR);
  return left;
}

void RemoveFiles(int folder) {
  const std::string& dir = g_outcome.installDir;
  const std::string self = SelfPath();
  const std::string selfName = self.substr(self.rfind('/') + 1);
  // Raised before the thread starts, so a quick removal cannot lower it
  // first and leave the thread running on.
  g_progressRunning.store(true);
  std::thread(UninstallProgressThreadProc).detach();
  for (const auto& entry : ycsetup::EntriesToRemove(ycsetup::ListTopLevel(folder), dir, g_lessonDir, g_cacheDir, selfName))
    yc::RemoveTreeAt(folder, entry.name);
  g_progressRunning.store(false);
  for (const auto& entry : ycsetup::EntriesToRemove(ycsetup::ListTopLevel(folder), dir, g_lessonDir, g_cacheDir, selfName))
    g_outcome.remains.push_back(dir + entry.name);
}

// What the suite made for this user (or, as root, for the machine) and no
// longer uses once its install is gone: the emptied registry store, the key
// of the remembered password when no settings file is left to use it, the
// per-user programs folder when empty and the user's setup lock.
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
  ycsetup::RemoveUserSetupLock();
}

}  // namespace

const UninstallOutcome& LastOutcome() { return g_outcome; }

std::string ProgramFolder() {
  const std::string self = SelfPath();
  return yc::RealFolderPath(std::string(yc::DirOf(self)));
}

bool WillRemoveFiles() { return Decide().verdict == UninstallVerdict::kRemoved; }

void UninstallThreadProc() {
  const CString key(ycsetup::kBrandKey);
  g_outcome = Decide();
  g_lessonDir = Native(UK_GetRegistryProgram(key, u"LessonDir"));
  g_cacheDir = Native(UK_GetRegistryProgram(key, u"CacheDir"));

  const yc::OpenedFolder folder = g_outcome.verdict == UninstallVerdict::kRemoved
                                      ? ycsetup::OpenInstallFolder(g_outcome.installDir, false)
                                      : yc::OpenedFolder();
  if (g_outcome.verdict == UninstallVerdict::kRemoved && !folder.ok()) {
    g_outcome.verdict = UninstallVerdict::kRefused;
    g_outcome.refusal = ycsetup::FolderFaultText(folder);
  }
  if (g_outcome.verdict == UninstallVerdict::kRemoved) {
    // Another user's client is theirs to end, unless the install serves the
    // whole machine.
    const auto user = ycsetup::FindInvokingUser();
    if (yc::IsSuperUser() || user)
      ycsetup::EndProcessesNamed(ycsetup::kRelatedClient,
                                 yc::IsSuperUser() ? std::nullopt : std::optional<uid_t>(user->uid));
    // A kept folder the registry names outside the install folder is not
    // the uninstaller's: it stays, and the user is told.
    for (const std::string* kept : {&g_lessonDir, &g_cacheDir})
      if (!kept->empty() && !ycsetup::IsInsideInstallFolder(*kept, g_outcome.installDir))
        g_outcome.outside.push_back(*kept);
    g_outcome.remains = RemoveShortcuts(g_outcome.installDir);
    if (!UK_DelUninstall(key)) yc::LogFailure("uninstall: the uninstall entry cannot be removed");
    UK_DelRegistryProgramValue(key, ycsetup::kDesktopLauncherValue);
    UK_DelRegistryProgramValue(key, ycsetup::kIncompleteValue);
    RemoveFiles(folder.fd.get());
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
  CString text;
  const auto list = [&text](const char16_t* heading, const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    if (!text.IsEmpty()) text += u"\n";
    text += heading;
    const size_t shown = paths.size() < 5 ? paths.size() : 5;
    for (size_t i = 0; i < shown; ++i) text += u"\n" + CString::FromUtf8(paths[i]);
    if (paths.size() > shown) text += CString::Formatted(u"\n等 %d 项", static_cast<int>(paths.size()));
  };
  list(u"卸载未完成，以下文件未能删除，请手动删除：", outcome.remains);
  list(u"以下目录不在安装目录内，未删除：", outcome.outside);
  return text;
}

CString RunningProgramsQuestion(const std::vector<ycsetup::RunningProgram>& running) {
  CString text(u"以下程序正在运行，卸载前需要结束它们：");
  const size_t shown = running.size() < 5 ? running.size() : 5;
  for (size_t i = 0; i < shown; ++i)
    text += u"\n" + CString::FromUtf8(running[i].program) + u"（用户 " + CString::FromUtf8(running[i].user) + u"）";
  if (running.size() > shown) text += CString::Formatted(u"\n等 %d 个程序", static_cast<int>(running.size()));
  return text + u"\n点击“好的”结束它们并继续卸载，点击“取消”返回。";
}

void RemoveSelf() {
  if (!g_removed.load()) return;
  const std::string self = SelfPath();
  if (self.rfind(g_outcome.installDir, 0) != 0) return;
  if (const yc::OpenedFolder folder = ycsetup::OpenInstallFolder(g_outcome.installDir, false);
      !folder.ok() || unlinkat(folder.fd.get(), self.c_str() + g_outcome.installDir.size(), 0) != 0)
    yc::LogFailure("uninstall: %s cannot remove itself: %s", self.c_str(), strerror(errno));
  ycsetup::RemoveEmptyFolders(g_outcome.installDir, 1);
  if (g_outcome.remains.empty()) RemoveLeftovers();
}
