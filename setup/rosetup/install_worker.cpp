#include "install_worker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/failure_log.h"
#include "base/paths.h"
#include "base/shell_folders.h"
#include "client_group.h"
#include "install_layout.h"
#include "processes.h"
#include "utilkit.h"

CString g_strInstallDir;
int g_bCreateDesktopLnk = 1;
int g_bCreateStartMenuLnk = 1;
ycsetup::ExtractProgress g_zipProgress;
PayloadBytes g_payload;

namespace {

using namespace std::chrono_literals;

void UnzipThreadProc(std::string target, std::atomic<int>* state) {
  ycsetup::ExtractOptions options;
  // One user's install is that user's alone: Service.ini holds the storage
  // keys. A machine install is everyone's to run, and only root's to change.
  options.modeMask = yc::IsSuperUser() ? 0755 : 0700;
  options.ownTarget = yc::IsSuperUser();
  const bool ok = ycsetup::ExtractZip(g_payload.data, g_payload.size, target, g_zipProgress, options);
  state->store(ok ? kCompressSucceeded : kCompressFailed);
}

int PercentDone() {
  const int count = g_zipProgress.count.load();
  if (count <= 0) return 0;
  const int percent = static_cast<int>(static_cast<double>(g_zipProgress.index.load()) / count * 100.0);
  return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

bool CreateShortcuts() {
  const CString nimbrel = g_strInstallDir + CString::FromUtf8(ycsetup::kClientProgram);
  const CString uninstall = g_strInstallDir + CString::FromUtf8(ycsetup::kUninstallProgram);
  const CString icon = g_strInstallDir + CString::FromUtf8(ycsetup::kClientIcon);
  const CString product(ycsetup::kProductName);
  bool ok = true;
  // The desktop is the user's who ran the installer, and so is the launcher on it.
  if (g_bCreateDesktopLnk)
    ok = ycsetup::RunAsInvokingUser([&] { return UK_CreateFileLnk(nimbrel, UK_GetDesktopDir() + product + u".lnk", u"", icon) == 1; }) && ok;
  if (g_bCreateStartMenuLnk) {
    const CString folder = UK_GetCommonStartMenuDir() + product + u"/";
    ok = UK_CreateFileLnk(nimbrel, folder + product + u".lnk", u"", icon) && ok;
    ok = UK_CreateFileLnk(uninstall, folder + ycsetup::kUninstallShortcut + u".lnk", u"", icon) && ok;
    if (yc::IsSuperUser()) ok = chmod(Native(folder).c_str(), 0755) == 0 && ok;
  }
  return ok;
}

// Service.ini of a machine install holds the storage secret: root and the
// client group read it, nobody else. The user who installed joins the group.
bool ShareServiceSettings() {
  const auto group = ycsetup::EnsureClientGroup();
  if (!group) return false;
  const std::string file = Native(g_strInstallDir) + "Service.ini";
  if (chown(file.c_str(), 0, *group) != 0 || chmod(file.c_str(), 0640) != 0) return false;
  if (const auto user = ycsetup::FindInvokingUser()) ycsetup::AddToClientGroup(user->name);
  return true;
}

bool WriteUninstallEntry() {
  const CString key(ycsetup::kBrandKey);
  const CString uninstall = g_strInstallDir + CString::FromUtf8(ycsetup::kUninstallProgram);
  // Stored quoted, as a command line; it is only ever split into arguments,
  // never handed to a shell.
  return UK_SetUninstallDisplayIcon(key, g_strInstallDir + CString::FromUtf8(ycsetup::kClientProgram)) &&
         UK_SetUninstallDisplayVersion(key, GetFileVersionText()) &&
         UK_SetUninstallDisplayName(key, ycsetup::kProductName) &&
         UK_SetUninstallString(key, u"\"" + uninstall + u"\"") && UK_SetUninstallPublisher(key, ycsetup::kPublisher) &&
         UK_SetUninstallInstallLocation(key, g_strInstallDir);
}

}  // namespace

std::string Native(const CString& path) {
  std::string out;
  yc::ToNativePath(path.str(), out);
  return out;
}

bool StartUnzip(std::atomic<int>* state, const CString& target) {
  int idle = state->load();
  if (idle == kCompressRunning || !state->compare_exchange_strong(idle, kCompressRunning)) return false;
  std::string native;
  if (!yc::ToNativePath(target.str(), native)) {
    state->store(kCompressFailed);
    return true;
  }
  std::thread(UnzipThreadProc, std::move(native), state).detach();
  return true;
}

bool RunInstall(const std::function<void(int)>& progress) {
  if (yc::IsSuperUser() && !ycsetup::IsInstallFolderTrustedByRoot(Native(g_strInstallDir))) {
    yc::LogFailure("rosetup: root does not install into %s: another user could change it",
                   Native(g_strInstallDir).c_str());
    return false;
  }
  std::atomic<int> state{kCompressIdle};
  if (!StartUnzip(&state, g_strInstallDir)) return false;
  for (;;) {
    std::this_thread::sleep_for(500ms);
    const int now = state.load();
    if (now == kCompressFailed) {
      yc::LogFailure("rosetup: the files cannot be extracted into %s", Native(g_strInstallDir).c_str());
      return false;
    }
    if (g_zipProgress.count.load() != 0) progress(PercentDone());
    if (now == kCompressSucceeded) break;
  }
  progress(100);
  if (yc::IsSuperUser() && !ShareServiceSettings()) {
    yc::LogFailure("rosetup: Service.ini cannot be given to the client group");
    return false;
  }
  // A shortcut that cannot be written leaves a usable install behind; the
  // uninstall entry is what makes it an install at all.
  if (!CreateShortcuts()) yc::LogFailure("rosetup: a launcher cannot be written");
  if (WriteUninstallEntry() && WritePartnerId()) return true;
  yc::LogFailure("rosetup: the uninstall entry or the partner id cannot be written");
  return false;
}

void InstallThreadProc() {
  auto send = [](UINT msg, WPARAM wParam) {
    if (HWND wnd = g_hMainWnd.load()) DuiLib::SendMessage(wnd, msg, wParam, 0);
  };
  if (RunInstall([&](int percent) { send(WM_SETUP_PROGRESS, static_cast<WPARAM>(percent)); })) {
    send(WM_SETUP_DONE, 0);
  } else {
    CString failure(u"安装失败");
    send(WM_SETUP_FAILED, reinterpret_cast<WPARAM>(&failure));
  }
}

CString GetFileVersionText() {
  return CString::FromUtf8(
      ycsetup::VersionText(YC_FILE_VERSION_MAJOR, YC_FILE_VERSION_MINOR, YC_FILE_VERSION_BUILD, YC_FILE_VERSION_REVISION));
}

bool WritePartnerId() {
  const int id = ycsetup::PartnerIdFor(UK_GetApplicationDir().ToUtf8());
  return id == 0 || UK_SetInt(g_strInstallDir + u"Config.ini", u"Partner", u"ID", id);
}
