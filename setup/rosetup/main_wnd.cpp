/*
 * Runs the installer's window: InitWindow binds the skin's controls and sets defaults, OnClick
 * routes clicks, and StartInstall takes the setup lock, settles the folder against any earlier
 * install, fills the globals the worker reads and starts InstallThreadProc detached. The worker
 * answers only through HandleCustomMessage, which moves the progress bar, shows a failure and
 * closes, or releases the lock and shows the finish page. Tab pages: 0 home, 1 custom, 2 progress,
 * 3 finish.
 */
#include "main_wnd.h"

#include <optional>
#include <string>
#include <thread>

#include <QString>
#include <uicore/dialogs.h>

#include "base/launcher.h"
#include "base/paths.h"
#include "base/registry_store.h"
#include "base/shell_folders.h"
#include "install_folder.h"
#include "install_layout.h"
#include "install_worker.h"
#include "msg_wnd.h"
#include "processes.h"
#include "setup_lock.h"
#include "service/deployment_settings.h"
#include "utilkit.h"
#include "zip_entry.h"

namespace {

// Root without a user who called it (su, a root login) starts nothing: a
// program started from here would run as root.
constexpr char16_t kNoUserToStartFor[] = u"安装程序以管理员身份运行，且找不到启动它的用户，为安全起见不";

// Settings files are small; a larger entry is not the settings.
constexpr size_t kMaxSettingsBytes = 64 * 1024;

// The user agreement of the deployment this installer carries: the [Site]
// Agreement of its Service.ini, which the environment may override.
std::string UserAgreementAddress() {
  // When no settings entry comes back, an empty text is parsed instead; an empty address then
  // makes OnClick open nothing.
  const std::optional<std::string> ini =
      ycsetup::ReadZipEntry(g_payload.data, g_payload.size, kDeploymentSettingsFile, kMaxSettingsBytes);
  return DeploymentSettingsFromText(ini.value_or(std::string())).agreementUrl.ToUtf8();
}

}  // namespace

// Each control is looked up by name and may be null, so later uses check the pointer or match a
// non-null sender.
void CMainWnd::InitWindow() {
  InitTitleBar(u"安装曜川云手机");
  VLMain = Find<DuiLib::CVerticalLayoutUI>(u"VLMain");
  BtnQuickSetup = Find<DuiLib::CButtonUI>(u"BtnQuickSetup");
  ChkUserAgreement = Find<DuiLib::COptionUI>(u"ChkUserAgreement");
  BtnOpenUserAgreement = Find<DuiLib::CButtonUI>(u"BtnOpenUserAgreement");
  BtnCustomSetup = Find<DuiLib::CButtonUI>(u"BtnCustomSetup");
  TabSetupPanel = Find<DuiLib::CTabLayoutUI>(u"TabSetupPanel");
  EdtSetupDir = m_PaintManager.FindControl(u"EdtSetupDir");
  BtnChangeDir = Find<DuiLib::CButtonUI>(u"BtnChangeDir");
  ChkCreateDesktopLnk = Find<DuiLib::COptionUI>(u"ChkCreateDesktopLnk");
  ChkCreateStartMenuLnk = Find<DuiLib::COptionUI>(u"ChkCreateStartMenuLnk");
  BtnBackHomepage = Find<DuiLib::CButtonUI>(u"BtnBackHomepage");
  BtnSetup = Find<DuiLib::CButtonUI>(u"BtnSetup");
  LblProg = Find<DuiLib::CLabelUI>(u"LblProg");
  ProgSetup = Find<DuiLib::CProgressUI>(u"ProgSetup");
  LblSetup = Find<DuiLib::CLabelUI>(u"LblSetup");
  BtnUserManual = Find<DuiLib::CButtonUI>(u"BtnUserManual");
  BtnExperience = Find<DuiLib::CButtonUI>(u"BtnExperience");
  LblFinishNote = Find<DuiLib::CLabelUI>(u"LblFinishNote");

  if (BtnUserManual) BtnUserManual->SetVisible(false);
  for (DuiLib::COptionUI* box : {ChkUserAgreement, ChkCreateDesktopLnk, ChkCreateStartMenuLnk})
    if (box) box->Selected(true);
  if (EdtSetupDir) EdtSetupDir->SetText(UK_GetProgramFilesDir());
}

void CMainWnd::OnClick(DuiLib::TNotifyUI& msg) {
  DuiLib::CControlUI* sender = msg.pSender;
  if (sender == nullptr || OnTitleBarClick(sender)) return;
  if (sender == BtnQuickSetup || sender == BtnSetup) {
    StartInstall();
  } else if (sender == ChkUserAgreement) {
    // The click comes before the option toggles.
    const bool willBeTicked = !ChkUserAgreement->IsSelected();
    // These two buttons follow the state the option is about to take, so they are enabled only
    // while the agreement is ticked.
    if (BtnQuickSetup) BtnQuickSetup->SetEnabled(willBeTicked);
    if (BtnCustomSetup) BtnCustomSetup->SetEnabled(willBeTicked);
  } else if (sender == BtnOpenUserAgreement) {
    // Opens as the user who started the installer; when no such user is found, the address is
    // shown to visit by hand.
    if (const std::string address = UserAgreementAddress(); !address.empty() && !ycsetup::OpenAsInvokingUser(address))
      ShowMessageBox(GetHWND(), CString(kNoUserToStartFor) + u"打开用户服务协议，请在浏览器中访问：\n" +
                                    CString::FromUtf8(address));
  } else if (sender == BtnCustomSetup) {
    if (TabSetupPanel) TabSetupPanel->SelectItem(1);
  } else if (sender == BtnBackHomepage) {
    if (TabSetupPanel) TabSetupPanel->SelectItem(0);
  } else if (sender == BtnChangeDir) {
    const QString start = EdtSetupDir ? QString::fromStdU16String(EdtSetupDir->GetText().str()) : QString();
    // A chosen folder is kept with a trailing slash: /opt/apps becomes /opt/apps/, /opt/apps/
    // stays; a cancelled or empty choice leaves the field alone.
    if (const auto chosen = uicore::ChooseFolder(GetHWND(), QStringLiteral("选择安装目录"), start); chosen && !chosen->isEmpty() && EdtSetupDir)
      EdtSetupDir->SetText(CString(chosen->endsWith(u'/') ? chosen->toStdU16String() : (*chosen + u'/').toStdU16String()));
  } else if (sender == BtnExperience) {
    // The client starts from the install folder as the invoking user; the window closes whether or
    // not it started.
    const std::string folder = Native(g_strInstallDir);
    if (!ycsetup::StartAsInvokingUser({folder + ycsetup::kClientProgram}, folder))
      ShowMessageBox(GetHWND(), CString(kNoUserToStartFor) + u"启动曜川云手机，请以您自己的账户从应用程序菜单启动它。");
    Close(DuiLib::IDOK);
  }
}

void CMainWnd::RunInstalledUninstaller(const CString& location) {
  const std::string folder = Native(location);
  const std::string uninstaller = folder + ycsetup::kUninstallProgram;
  // As root, the entry and the program it names are run only when no other
  // user could have put them there.
  if (yc::IsSuperUser() && (!ycsetup::IsTrustedByRoot(yc::MachineRegistryFile(yc::RegistryHive::kLocalMachine)) ||
                            !ycsetup::IsTrustedByRoot(uninstaller))) {
    ShowMessageBox(GetHWND(), u"卸载程序不可信，未运行：" + CString::FromUtf8(uninstaller));
    return;
  }
  yc::SpawnDetached({uninstaller}, folder);
}

void CMainWnd::StartInstall() {
  if (installing_) return;
  // Only kHeld lets the install go on; any other state is explained with the lock's own text and
  // nothing starts.
  if (const ycsetup::SetupLock lock = ycsetup::TakeSetupLock(); lock != ycsetup::SetupLock::kHeld) {
    ShowMessageBox(GetHWND(), ycsetup::SetupLockText(lock));
    return;
  }
  const CString location = UK_GetUninstallInstallLocation(ycsetup::kBrandKey);
  ycsetup::ChosenFolder chosen;
  // When the incomplete marker names the uninstall entry's folder, that folder replaces the
  // field's choice but must still pass WhyNotInstallable.
  if (!location.IsEmpty() && UK_GetRegistryProgram(ycsetup::kBrandKey, ycsetup::kIncompleteValue) == location) {
    // An installer stopped half-way: the folder it left is installed again,
    // so no part of it stays behind unknown.
    chosen.folder = Native(location);
    chosen.refusal = ycsetup::WhyNotInstallable(chosen.folder);
    if (chosen.refusal.empty())
      ShowMessageBox(GetHWND(), u"上次安装没有完成，将重新安装到原来的目录：\n" + location);
  } else if (!location.IsEmpty() && UK_IsFileExist(location + CString::FromUtf8(ycsetup::kUninstallProgram))) {
    // A complete install must go first: on OK its uninstaller starts and the installer closes;
    // otherwise the user stays here.
    if (ShowMessageBox(GetHWND(), u"您的电脑已安装曜川，需卸载之后才能再次安装") == DuiLib::IDOK) {
      RunInstalledUninstaller(location);
      Close(DuiLib::IDOK);
    }
    return;
  } else {
    // No earlier install: the folder comes from the field, and a missing field gives
    // ChooseInstallFolder an empty text to judge.
    chosen = ycsetup::ChooseInstallFolder(EdtSetupDir ? EdtSetupDir->GetText().str() : std::u16string());
  }
  if (!chosen.refusal.empty()) {
    ShowMessageBox(GetHWND(), CString(chosen.refusal));
    return;
  }
  // Set before the worker exists, so a further click on either install button returns at once.
  installing_ = true;
  if (TabSetupPanel) TabSetupPanel->SelectItem(2);
  // The globals must be written before the thread is created; starting the thread orders these
  // writes before the worker's reads.
  g_strInstallDir = CString::FromUtf8(chosen.folder);
  g_bCreateDesktopLnk = ChkCreateDesktopLnk && ChkCreateDesktopLnk->IsSelected() ? 1 : 0;
  g_bCreateStartMenuLnk = ChkCreateStartMenuLnk && ChkCreateStartMenuLnk->IsSelected() ? 1 : 0;
  std::thread(InstallThreadProc).detach();
}

// For the two text messages wParam points at a CString valid only during the call, so the text is
// copied at once.
LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  if (uMsg == WM_SETUP_PROGRESS) {
    bHandled = TRUE;
    int percent = static_cast<int>(wParam);
    // Clamped to 0..100, so 120 shows 100% and -5 shows 0%.
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (ProgSetup) ProgSetup->SetValue(percent);
    if (LblProg) LblProg->SetText(CString::Formatted(u"%d%%", percent));
  } else if (uMsg == WM_SETUP_FAILED) {
    bHandled = TRUE;
    // A zero wParam falls back to a generic failure text; then the window closes.
    const CString text = wParam ? *reinterpret_cast<const CString*>(wParam) : CString(u"安装失败");
    ShowMessageBox(GetHWND(), text);
    Close(DuiLib::IDOK);
  } else if (uMsg == WM_SETUP_DONE) {
    bHandled = TRUE;
    // A finished install holds back no uninstaller while its page stays open.
    ycsetup::ReleaseSetupLock();
    // Page 3 is the finish page, and the window's picture changes to the finish one.
    if (TabSetupPanel) TabSetupPanel->SelectItem(3);
    if (VLMain) VLMain->SetBkImage(u"Image/MainWndFinishPage.png");
    const CString note = wParam ? *reinterpret_cast<const CString*>(wParam) : CString();
    if (LblFinishNote) {
      LblFinishNote->SetText(note);
      LblFinishNote->SetVisible(!note.IsEmpty());
    }
  }
  return 0;
}
