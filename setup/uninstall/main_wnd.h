// CMainWnd: the uninstaller's one window, with its home, progress and finish
// pages.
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
  DuiLib::CVerticalLayoutUI* HLTop = nullptr;
  DuiLib::CButtonUI* BtnMin = nullptr;
  DuiLib::CButtonUI* BtnClose = nullptr;
  DuiLib::CTabLayoutUI* TabPanel = nullptr;
  DuiLib::COptionUI* ChkDelLocalData = nullptr;
  DuiLib::CButtonUI* BtnUninstall = nullptr;
  DuiLib::CButtonUI* BtnContent = nullptr;
  DuiLib::CLabelUI* LblProg = nullptr;
  DuiLib::CProgressUI* ProgUninstall = nullptr;
  DuiLib::CButtonUI* BtnUninstallFinishOK = nullptr;
  bool started_ = false;
};
