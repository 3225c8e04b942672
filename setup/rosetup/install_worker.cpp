#include "install_worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/failure_log.h"
#include "base/folder_handle.h"
#include "base/paths.h"
#include "base/profile.h"
#include "base/shell_folders.h"
#include "client_group.h"
#include "install_folder.h"
#include "install_layout.h"
#include "launchers.h"
#include "processes.h"
#include "registry/registry_core.h"
#include "utilkit.h"

static_assert(ycsetup::kEntryTextUnits == uk::kTextBufferUnits, "the installer checks what the readers take");

CString g_strInstallDir;
int g_bCreateDesktopLnk = 1;
int g_bCreateStartMenuLnk = 1;
ycsetup::ExtractProgress g_zipProgress;
PayloadBytes g_payload;

namespace {

using namespace std::chrono_literals;

constexpr char kServiceSettings[] = "Service.ini";
constexpr char kPartnerSettings[] = "Config.ini";

void UnzipThreadProc(int target, ycsetup::ExtractOptions options, ycsetup::ExtractResult* result,
                     std::atomic<int>* state) {
  const yc::UniqueFd folder(target);
  *result = ycsetup::ExtractZipAt(g_payload.data, g_payload.size, folder.get(), g_zipProgress, options);
  state->store(result->ok ? kCompressSucceeded : kCompressFailed);
}

int PercentDone() {
  const int count = g_zipProgress.count.load();
  if (count <= 0) return 0;
  const int percent = static_cast<int>(static_cast<double>(g_zipProgress.index.load()) / count * 100.0);
  return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

CString Utf16(const std::string& text) { return CString::FromUtf8(text); }

// A failed write in words for the user: what kind of failure, and where.
CString WriteFailure(int error, const std::string& where) {
  CString reason;
  if (error == ENOSPC || error == EDQUOT) reason = u"磁盘空间不足";
  else if (error == EACCES || error == EPERM || error == EROFS) reason = u"安装目录不可写";
  else reason = CString::Formatted(u"写入失败（错误 %d）", error);
  return u"安装失败：" + reason + u"。\n" + Utf16(where);
}

// What one run wrote, so that a failure can take it back.
struct Written {
  std::string dir;
  int foldersMade = 0;               // folders made for the install folder, the last ones of its path
  std::vector<std::string> names;    // top-level names laid out in it
  bool menu = false;
  std::string desktopLauncher;
};

class Installation {
 public:
  explicit Installation(const std::function<void(int)>& progress) : progress_(progress) {}

  InstallOutcome Run() {
    const std::string dir = Native(g_strInstallDir);
    written_.dir = dir;
    if (const std::u16string why = ycsetup::WhyNotInstallable(dir); !why.empty()) return {CString(why), {}};
    // Service.ini of a machine install holds the storage secret: root and
    // the client group read it, nobody else, from its first byte on.
    std::optional<gid_t> group;
    if (machine_ && !(group = ycsetup::EnsureClientGroup()))
      return {CString(u"安装失败：无法创建用户组 ") + Utf16(ycsetup::kClientGroup) + u"。", {}};

    yc::OpenedFolder folder = ycsetup::OpenInstallFolder(dir, true);
    if (!folder.ok()) {
      if (folder.fault != yc::FolderFault::kSystem)
        return {u"安装失败：" + CString(ycsetup::FolderFaultText(folder)) + u"。", {}};
      return {WriteFailure(folder.error, folder.at), {}};
    }
    written_.foldersMade = folder.created;

    // The entry comes first, marked unfinished: an installer killed from
    // here on leaves a folder the next installer and the uninstaller find.
    if (!WriteUninstallEntry() || !UK_SetRegistryProgram(ycsetup::kBrandKey, ycsetup::kIncompleteValue, g_strInstallDir))
      return Undo(u"安装失败：无法写入安装记录。");

    ycsetup::ExtractOptions options;
    options.modeMask = machine_ ? 0755 : 0700;
    if (machine_) options.access[kServiceSettings] = {0, *group, 0640};
    const ycsetup::ExtractResult extracted = Extract(folder.fd.get(), options);
    written_.names = extracted.written;
    if (!extracted.ok) {
      if (extracted.damaged) return Undo(u"安装失败：安装包已损坏（" + Utf16(extracted.entry) + u"）。");
      return Undo(WriteFailure(extracted.error, dir + extracted.entry));
    }
    progress_(100);

    // A shortcut that cannot be written leaves a usable install behind.
    CreateShortcuts(dir);
    if (const int error = WritePartnerId(folder.fd.get())) return Undo(WriteFailure(error, dir + kPartnerSettings));
    CString note = machine_ ? JoinClientGroup() : CString();
    if (!UK_DelRegistryProgramValue(ycsetup::kBrandKey, ycsetup::kIncompleteValue))
      return Undo(u"安装失败：无法写入安装记录。");
    return {{}, note};
  }

 private:
  ycsetup::ExtractResult Extract(int folder, const ycsetup::ExtractOptions& options) {
    ycsetup::ExtractResult result;
    std::atomic<int> state{kCompressIdle};
    const int target = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (target < 0 || !StartUnzip(&state, target, options, &result)) {
      if (target >= 0) close(target);
      result.error = errno;
      return result;
    }
    for (;;) {
      std::this_thread::sleep_for(500ms);
      const int now = state.load();
      if (now == kCompressFailed) break;
      if (g_zipProgress.count.load() != 0) progress_(PercentDone());
      if (now == kCompressSucceeded) break;
    }
    return result;
  }

  void CreateShortcuts(const std::string& dir) {
    const std::u16string product(ycsetup::kProductName);
    const yc::DesktopEntry client = ycsetup::LauncherFor(dir, ycsetup::kClientProgram, product);
    // The desktop is the user's who ran the installer, and so is the launcher
    // on it; where it went is kept, as the uninstaller may run for another.
    if (g_bCreateDesktopLnk) {
      std::string launcher;
      if (ycsetup::RunAsInvokingUser(
              [&](std::string& said) {
                const auto written = ycsetup::WriteLauncher(yc::ShellFolderPath(yc::ShellFolder::kDesktop), product, client);
                if (written) said = *written;
                return written.has_value();
              },
              &launcher)) {
        written_.desktopLauncher = launcher;
        UK_SetRegistryProgram(ycsetup::kBrandKey, ycsetup::kDesktopLauncherValue, Utf16(launcher));
      }
    }
    if (g_bCreateStartMenuLnk) {
      const std::string menu = yc::ShellFolderPath(yc::ShellFolder::kStartMenu) + CString(product).ToUtf8() + "/";
      written_.menu = true;
      ycsetup::WriteLauncher(menu, product, client);
      ycsetup::WriteLauncher(menu, ycsetup::kUninstallShortcut,
                             ycsetup::LauncherFor(dir, ycsetup::kUninstallProgram, ycsetup::kUninstallShortcut));
    }
  }

  bool WriteUninstallEntry() {
    const CString key(ycsetup::kBrandKey);
    const ycsetup::EntryTexts texts = ycsetup::EntryTextsFor(g_strInstallDir.str());
    // The uninstaller is stored quoted, as a command line; it is only ever
    // split into arguments, never handed to a shell.
    return UK_SetUninstallDisplayIcon(key, texts.displayIcon) && UK_SetUninstallDisplayVersion(key, GetFileVersionText()) &&
           UK_SetUninstallDisplayName(key, ycsetup::kProductName) && UK_SetUninstallString(key, texts.uninstallString) &&
           UK_SetUninstallPublisher(key, ycsetup::kPublisher) && UK_SetUninstallInstallLocation(key, texts.installLocation);
  }

  // The partner id for the folder RoSetup runs from, in Config.ini of the
  // install folder; the errno when one applies but cannot be written, else 0.
  int WritePartnerId(int folder) {
    const int id = ycsetup::PartnerIdFor(UK_GetApplicationDir().ToUtf8());
    if (id == 0) return 0;
    std::string body;
    const yc::ReadResult read = yc::ReadFileAt(folder, kPartnerSettings, body);
    if (read == yc::ReadResult::kError) return errno ? errno : EIO;
    const auto text = yc::ProfileWriteText(body, u"Partner", u"ID", CString::Formatted(u"%d", id).str());
    if (!text) return EINVAL;
    if (!yc::ReplaceFileAt(folder, kPartnerSettings, *text, machine_ ? 0644 : 0600)) return errno ? errno : EIO;
    if (read == yc::ReadResult::kMissing) written_.names.push_back(kPartnerSettings);
    return 0;
  }

  // The user who installed joins the client group, which their sessions
  // have from their next login on; the note of the finish page says so.
  CString JoinClientGroup() {
    const CString group = Utf16(ycsetup::kClientGroup);
    const CString others = u"\n其他用户需由管理员运行 sudo usermod -aG " + group + u" 用户名，重新登录后可用。";
    const auto user = ycsetup::FindInvokingUser();
    if (user && ycsetup::AddToClientGroup(user->name))
      return u"已将 " + Utf16(user->name) + u" 加入用户组 " + group + u"，从下次登录起生效（“立即体验”现在即可使用）。" +
             others;
    return u"只有用户组 " + group + u" 的成员可以使用曜川云手机。" + others;
  }

  // Takes back what this run wrote; the entry goes only once nothing of the
  // install is left, so the next installer or the uninstaller finds the rest.
  InstallOutcome Undo(const CString& failure) {
    bool clean = true;
    if (const yc::OpenedFolder folder = ycsetup::OpenInstallFolder(written_.dir, false); folder.ok()) {
      // Service.ini first: it holds the secret.
      clean = yc::RemoveTreeAt(folder.fd.get(), kServiceSettings);
      for (const std::string& name : written_.names) clean = yc::RemoveTreeAt(folder.fd.get(), name) && clean;
    }
    clean = ycsetup::RemoveEmptyFolders(written_.dir, written_.foldersMade) && clean;
    if (written_.menu) {
      const std::string menu = yc::ShellFolderPath(yc::ShellFolder::kStartMenu);
      if (const yc::OpenedFolder folder = yc::OpenWritableFolder(menu, false, 0); folder.ok())
        yc::RemoveTreeAt(folder.fd.get(), CString(ycsetup::kProductName).ToUtf8());
    }
    if (!written_.desktopLauncher.empty())
      ycsetup::RunAsInvokingUser([&](std::string&) {
        return ycsetup::RemoveLauncherOf(written_.desktopLauncher, written_.dir + ycsetup::kClientProgram);
      });
    if (clean) {
      UK_DelUninstall(ycsetup::kBrandKey);
      UK_DelRegistryProgramValue(ycsetup::kBrandKey, ycsetup::kDesktopLauncherValue);
      UK_DelRegistryProgramValue(ycsetup::kBrandKey, ycsetup::kIncompleteValue);
    }
    return {failure, {}};
  }

  const std::function<void(int)>& progress_;
  const bool machine_ = yc::IsSuperUser();
  Written written_;
};

}  // namespace

std::string Native(const CString& path) {
  std::string out;
  yc::ToNativePath(path.str(), out);
  return out;
}

bool StartUnzip(std::atomic<int>* state, int target, const ycsetup::ExtractOptions& options,
                ycsetup::ExtractResult* result) {
  int idle = state->load();
  if (idle == kCompressRunning || !state->compare_exchange_strong(idle, kCompressRunning)) return false;
  std::thread(UnzipThreadProc, target, options, result, state).detach();
  return true;
}

InstallOutcome RunInstall(const std::function<void(int)>& progress) {
  InstallOutcome outcome = Installation(progress).Run();
  if (!outcome.failure.IsEmpty())
    yc::LogFailure("rosetup: installing into %s failed: %s", g_strInstallDir.ToUtf8().c_str(),
                   outcome.failure.ToUtf8().c_str());
  return outcome;
}

void InstallThreadProc() {
  auto send = [](UINT msg, WPARAM wParam) {
    if (HWND wnd = g_hMainWnd.load()) DuiLib::SendMessage(wnd, msg, wParam, 0);
  };
  InstallOutcome outcome = RunInstall([&](int percent) { send(WM_SETUP_PROGRESS, static_cast<WPARAM>(percent)); });
  if (outcome.failure.IsEmpty()) send(WM_SETUP_DONE, reinterpret_cast<WPARAM>(&outcome.note));
  else send(WM_SETUP_FAILED, reinterpret_cast<WPARAM>(&outcome.failure));
}

CString GetFileVersionText() {
  return CString::FromUtf8(
      ycsetup::VersionText(YC_FILE_VERSION_MAJOR, YC_FILE_VERSION_MINOR, YC_FILE_VERSION_BUILD, YC_FILE_VERSION_REVISION));
}
