// CMainWnd: the uninstaller's one window, with its home, progress and finish
// pages.
#pragma once

#include "setup_main_wnd.h"

// The control pointers stay null until InitWindow finds them in the skin. started_ becomes true
// once the uninstall thread is launched and never goes back to false.
class CMainWnd : public CSetupMainWnd {
 public:
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  DuiLib::CVerticalLayoutUI* HLTop = nullptr;
  DuiLib::CTabLayoutUI* TabPanel = nullptr;
  DuiLib::COptionUI* ChkDelLocalData = nullptr;
  DuiLib::CButtonUI* BtnUninstall = nullptr;
  DuiLib::CButtonUI* BtnContent = nullptr;
  DuiLib::CLabelUI* LblProg = nullptr;
  DuiLib::CProgressUI* ProgUninstall = nullptr;
  DuiLib::CButtonUI* BtnUninstallFinishOK = nullptr;
  bool started_ = false;
};
