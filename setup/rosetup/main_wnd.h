// CMainWnd: the installer's one window, with its home, custom, progress and
// finish pages.
#pragma once

#include <duilib/UIlib.h>

class CMainWnd : public DuiLib::WindowImplBase {
 public:
  DUI_DECLARE_MESSAGE_MAP()

  DuiLib::LPCTSTR GetWindowClassName() const override { return u"MainWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  // Esc closes dialogs, never the program's own window.
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override { return 0; }

 protected:
  DuiLib::CDuiString GetSkinFile() override { return u"XML_MAIN_WND"; }

 private:
  void StartInstall();
  void RunInstalledUninstaller(const CString& location);

  DuiLib::CVerticalLayoutUI* VLMain = nullptr;
  DuiLib::CButtonUI* BtnMin = nullptr;
  DuiLib::CButtonUI* BtnClose = nullptr;
  DuiLib::CButtonUI* BtnQuickSetup = nullptr;
  DuiLib::COptionUI* ChkUserAgreement = nullptr;
  DuiLib::CButtonUI* BtnOpenUserAgreement = nullptr;
  DuiLib::CButtonUI* BtnCustomSetup = nullptr;
  DuiLib::CTabLayoutUI* TabSetupPanel = nullptr;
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
  bool installing_ = false;
};
