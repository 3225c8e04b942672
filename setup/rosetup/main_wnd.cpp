#include "main_wnd.h"

#include <thread>

#include "base/launcher.h"
#include "base/paths.h"
#include "base/registry_store.h"
#include "base/shell_folders.h"
#include "install_layout.h"
#include "install_worker.h"
#include "msg_wnd.h"
#include "processes.h"
#include "utilkit.h"

namespace {

constexpr char kUserAgreementAddress[] = "https://www.yaochuan.com/agreement.html";

template <typename T>
T* Find(DuiLib::CPaintManagerUI& pm, const char16_t* name) {
  return dynamic_cast<T*>(pm.FindControl(name));
}

std::string Native(const CString& path) {
  std::string out;
  yc::ToNativePath(path.str(), out);
  return out;
}

}  // namespace

DUI_BEGIN_MESSAGE_MAP(CMainWnd, DuiLib::WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

LRESULT CMainWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == DuiLib::WM_NCLBUTTONDBLCLK) return 0;
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CMainWnd::OnFinalMessage(HWND hWnd) {
  // The worker's next message finds no window from here on.
  g_hMainWnd.store(nullptr);
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CMainWnd::InitWindow() {
  DuiLib::SetWindowText(GetHWND(), u"安装曜川云手机");
  DuiLib::CPaintManagerUI& pm = m_PaintManager;
  VLMain = Find<DuiLib::CVerticalLayoutUI>(pm, u"VLMain");
  BtnMin = Find<DuiLib::CButtonUI>(pm, u"BtnMin");
  BtnClose = Find<DuiLib::CButtonUI>(pm, u"BtnClose");
  BtnQuickSetup = Find<DuiLib::CButtonUI>(pm, u"BtnQuickSetup");
  ChkUserAgreement = Find<DuiLib::COptionUI>(pm, u"ChkUserAgreement");
  BtnOpenUserAgreement = Find<DuiLib::CButtonUI>(pm, u"BtnOpenUserAgreement");
  BtnCustomSetup = Find<DuiLib::CButtonUI>(pm, u"BtnCustomSetup");
  TabSetupPanel = Find<DuiLib::CTabLayoutUI>(pm, u"TabSetupPanel");
  EdtSetupDir = pm.FindControl(u"EdtSetupDir");
  BtnChangeDir = Find<DuiLib::CButtonUI>(pm, u"BtnChangeDir");
  ChkCreateDesktopLnk = Find<DuiLib::COptionUI>(pm, u"ChkCreateDesktopLnk");
  ChkCreateStartMenuLnk = Find<DuiLib::COptionUI>(pm, u"ChkCreateStartMenuLnk");
  BtnBackHomepage = Find<DuiLib::CButtonUI>(pm, u"BtnBackHomepage");
  BtnSetup = Find<DuiLib::CButtonUI>(pm, u"BtnSetup");
  LblProg = Find<DuiLib::CLabelUI>(pm, u"LblProg");
  ProgSetup = Find<DuiLib::CProgressUI>(pm, u"ProgSetup");
  LblSetup = Find<DuiLib::CLabelUI>(pm, u"LblSetup");
  BtnUserManual = Find<DuiLib::CButtonUI>(pm, u"BtnUserManual");
  BtnExperience = Find<DuiLib::CButtonUI>(pm, u"BtnExperience");

  if (BtnUserManual) BtnUserManual->SetVisible(false);
  for (DuiLib::COptionUI* box : {ChkUserAgreement, ChkCreateDesktopLnk, ChkCreateStartMenuLnk})
    if (box) box->Selected(true);
  if (EdtSetupDir) EdtSetupDir->SetText(UK_GetProgramFilesDir());
  g_hMainWnd.store(GetHWND());
}

void CMainWnd::OnClick(DuiLib::TNotifyUI& msg) {
  DuiLib::CControlUI* sender = msg.pSender;
  if (sender == nullptr) return;
  if (sender == BtnMin) {
    SendMessage(DuiLib::WM_SYSCOMMAND, DuiLib::SC_MINIMIZE, 0);
  } else if (sender == BtnClose) {
    Close(1);
  } else if (sender == BtnQuickSetup || sender == BtnSetup) {
    StartInstall();
  } else if (sender == ChkUserAgreement) {
    // The click comes before the option toggles.
    const bool willBeTicked = !ChkUserAgreement->IsSelected();
    if (BtnQuickSetup) BtnQuickSetup->SetEnabled(willBeTicked);
    if (BtnCustomSetup) BtnCustomSetup->SetEnabled(willBeTicked);
  } else if (sender == BtnOpenUserAgreement) {
    ycsetup::OpenAsInvokingUser(kUserAgreementAddress);
  } else if (sender == BtnCustomSetup) {
    if (TabSetupPanel) TabSetupPanel->SelectItem(1);
  } else if (sender == BtnBackHomepage) {
    if (TabSetupPanel) TabSetupPanel->SelectItem(0);
  } else if (sender == BtnChangeDir) {
    CString folder;
    if (UK_BrowseForFolder(GetHWND(), u"选择安装目录", folder) == 1 && EdtSetupDir) EdtSetupDir->SetText(folder);
  } else if (sender == BtnExperience) {
    const std::string folder = Native(g_strInstallDir);
    ycsetup::StartAsInvokingUser({folder + ycsetup::kClientProgram}, folder);
    Close(1);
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
  const CString location = UK_GetUninstallInstallLocation(ycsetup::kBrandKey);
  if (!location.IsEmpty() && UK_IsFileExist(location + CString::FromUtf8(ycsetup::kUninstallProgram))) {
    if (ShowMessageBox(GetHWND(), u"您的电脑已安装曜川，需卸载之后才能再次安装") == 1) {
      RunInstalledUninstaller(location);
      Close(1);
    }
    return;
  }
  const auto folder = ycsetup::InstallFolderFor(EdtSetupDir ? EdtSetupDir->GetText().str() : std::u16string());
  if (!folder) {
    ShowMessageBox(GetHWND(), u"请选择一个完整的安装目录，例如 /opt/");
    return;
  }
  installing_ = true;
  if (TabSetupPanel) TabSetupPanel->SelectItem(2);
  g_strInstallDir = CString::FromUtf8(*folder);
  g_bCreateDesktopLnk = ChkCreateDesktopLnk && ChkCreateDesktopLnk->IsSelected() ? 1 : 0;
  g_bCreateStartMenuLnk = ChkCreateStartMenuLnk && ChkCreateStartMenuLnk->IsSelected() ? 1 : 0;
  std::thread(InstallThreadProc).detach();
}

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  if (uMsg == WM_SETUP_PROGRESS) {
    bHandled = TRUE;
    int percent = static_cast<int>(wParam);
    percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (ProgSetup) ProgSetup->SetValue(percent);
    if (LblProg) LblProg->SetText(CString::Formatted(u"%d%%", percent));
  } else if (uMsg == WM_SETUP_FAILED) {
    bHandled = TRUE;
    const CString text = wParam ? *reinterpret_cast<const CString*>(wParam) : CString(u"安装失败");
    ShowMessageBox(GetHWND(), text);
    Close(1);
  } else if (uMsg == WM_SETUP_DONE) {
    bHandled = TRUE;
    if (TabSetupPanel) TabSetupPanel->SelectItem(3);
    if (VLMain) VLMain->SetBkImage(u"Image/MainWndFinishPage.png");
  }
  return 0;
}
