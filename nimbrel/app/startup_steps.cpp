#include "startup_steps.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>

#include "base/client_folders.h"
#include "base/paths.h"
#include "client_folder.h"
#include "duilib/UIlib.h"
#include "login_wnd.h"
#include "modal_dialogs.h"
#include "ossbridge.h"
#include "service/deployment_settings.h"
#include "service/order_api.h"
#include "run_main_wnd.h"
#include "service/service_session.h"
#include "skinpack.h"
#include "storage_settings.h"
#include "utilkit.h"
#include "workers/desktop_window.h"
#include "workers/upload_task.h"
#include "workers/viewer_launch.h"

namespace {

// The brand key of the client's uninstall entry.
constexpr char16_t kBrandKey[] = u"yaochuan";
constexpr char16_t kSingleInstanceLock[] = u"yaochuan.Nimbrel";
constexpr char16_t kAlreadyRunningHereText[] = u"曜川云手机已在运行，已为您切换到它的窗口。";
constexpr char16_t kAlreadyRunningElsewhereText[] =
    u"曜川云手机已在运行，它的窗口在另一个桌面或显示器上。请在那里使用它，或先退出它再启动。";

}  // namespace

bool RealStartupSteps::TakeSingleInstanceLock() { return UK_CreateMutex(kSingleInstanceLock) == 1; }

bool RealStartupSteps::BringRunningClientForward() {
  // Its main window, else the login windows before it.
  const std::pair<const char*, const char*> windows[] = {
      {"MainWnd", "曜川云手机"}, {"LoginWnd", "登录曜川云手机"}, {"WeChatLoginWnd", "微信扫码登录"}};
  for (const auto& [className, title] : windows)
    if (RaiseDesktopWindow(className, title)) return true;
  return false;
}

void RealStartupSteps::SayAlreadyRunning(bool broughtForward) {
  const CString text = broughtForward ? CString(kAlreadyRunningHereText) : CString(kAlreadyRunningElsewhereText);
  // Also for a start from a terminal, or where no window can open.
  std::fprintf(stderr, "%s\n", text.ToUtf8().c_str());
  if (Skp_Init() == 0) {
    DuiLib::MessageBox(nullptr, text, u"曜川云手机", DuiLib::MB_OK);
    return;
  }
  ShowMessageWnd(nullptr, kPromptOk, u"曜川云手机", text);
  Skp_Unit();
}

void RealStartupSteps::CloseViewers() { CloseLaunchedViewers(); }

void RealStartupSteps::DeleteCacheFolder() { UK_DeleteDirectory(CacheFolder()); }

bool RealStartupSteps::InitSkin() { return Skp_Init() != 0; }

void RealStartupSteps::ReportInitFailure() {
  DuiLib::MessageBox(nullptr, u"程序初始化资源失败！", u"曜川云手机", DuiLib::MB_OK);
}

bool RealStartupSteps::CheckSettingsFiles() {
  // Defaults in place of the deployment settings would talk to the wrong
  // service; the remembered login can do without its file.
  const std::string service = yc::ApplicationDir() + kDeploymentSettingsFile;
  const bool serviceReadable = !yc::ExistsButUnreadable(service);
  for (const std::string& file : {service, ConfigIniPath().ToUtf8()}) {
    if (!yc::ExistsButUnreadable(file)) continue;
    // A machine install's Service.ini is for the client group alone, which
    // a session has only from the login after joining it.
    const passwd* user = getpwuid(geteuid());
    const CString text =
        file == service ? u"无法读取设置文件：\n" + CString::FromUtf8(file) +
                              u"\n只有用户组 yaochuan 的成员可以使用，请管理员运行：\nsudo usermod -aG yaochuan " +
                              CString::FromUtf8(user && user->pw_name ? user->pw_name : "用户名") +
                              u"\n加入该组后需注销并重新登录才能生效。"
                        : u"无法读取设置文件，请联系管理员检查它的权限：\n" + CString::FromUtf8(file);
    ShowMessageWnd(nullptr, kPromptOk, u"曜川云手机", text);
  }
  return serviceReadable;
}

void RealStartupSteps::InitStorage() {
  ConfigureUploadStorage(ClientDeploymentSettings());
  OB_OSS_Init(OssAccessKeyId(), OssAccessKeySecret(), OssEndpoint(), OssBucketName());
}

void RealStartupSteps::InitRequestHeaders() { ::InitRequestHeaders(); }

CString RealStartupSteps::LatestVersion() { return ApiListUpgrade(); }

CString RealStartupSteps::InstalledVersion() { return UK_GetUninstallDisplayVersion(kBrandKey); }

bool RealStartupSteps::AskToDownload() {
  return ShowMessageWnd(nullptr, kPromptYesNo, u"曜川云手机", u"发现新版本，是否前往官网下载？") == DuiLib::IDOK;
}

void RealStartupSteps::OpenWebSite() { UK_ShellExecute(LoadDeploymentSettings().webSite); }

bool RealStartupSteps::RunLoginWindow() {
  auto* login = new CLoginWnd;
  login->Create(nullptr, u"LoginWnd", DuiLib::UI_WNDSTYLE_DIALOG, DuiLib::WS_EX_WINDOWEDGE);
  login->CenterWindow();
  return static_cast<int>(login->ShowModal()) == DuiLib::IDOK;
}

// The main window accepts (closes with IDOK) when the user logs out.
bool RealStartupSteps::RunMainWindow() { return RunMainWnd() == DuiLib::IDOK; }

void RealStartupSteps::ReleaseStorage() { OB_OSS_Unit(); }

void RealStartupSteps::ReleaseSkin() { Skp_Unit(); }
