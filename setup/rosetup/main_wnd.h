// CMainWnd: the installer's one window, with its home, custom, progress and
// finish pages.
#pragma once

#include "setup_main_wnd.h"

// Adds the installer's pages and flow to the shared setup window: controls cached in InitWindow,
// clicks routed in OnClick, worker messages taken in HandleCustomMessage.
class CMainWnd : public CSetupMainWnd {
 public:
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  void StartInstall();
  void RunInstalledUninstaller(const CString& location);

  DuiLib::CVerticalLayoutUI* VLMain = nullptr;
  DuiLib::CButtonUI* BtnQuickSetup = nullptr;
  DuiLib::COptionUI* ChkUserAgreement = nullptr;
  DuiLib::CButtonUI* BtnOpenUserAgreement = nullptr;
  DuiLib::CButtonUI* BtnCustomSetup = nullptr;
  DuiLib::CTabLayoutUI* TabSetupPanel = nullptr;
  // Kept as a plain control, since only its text is read and set.
  DuiLib::CControlUI* EdtSetupDir = nullptr;
  DuiLib::CButtonUI* BtnChangeDir = nullptr;
  DuiLib::COptionUI* ChkCreateDesktopLnk = nullptr;
  DuiLib::COptionUI* ChkCreateStartMenuLnk = nullptr;
  DuiLib::CButtonUI* BtnBackHomepage = nullptr;
  DuiLib::CButtonUI* BtnSetup = nullptr;
  DuiLib::CLabelUI* LblProg = nullptr;
  DuiLib::CProgressUI* ProgSetup = nullptr;
  DuiLib::CLabelUI* LblSetup = nullptr;
  DuiLib::CButtonUI* BtnUserManual = nullptr;
  DuiLib::CButtonUI* BtnExperience = nullptr;
  DuiLib::CLabelUI* LblFinishNote = nullptr;
  // Set true when a worker starts and never reset, so the window starts at most one install.
  bool installing_ = false;
};
