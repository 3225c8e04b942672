#include "main_wnd.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "msg_wnd.h"
#include "uninstall_worker.h"

namespace {

// The few first leftovers, one a line, for the message box.
CString RemainsText(const std::vector<std::string>& remains) {
  CString text(u"以下文件未能删除，请手动删除：");
  const size_t shown = remains.size() < 5 ? remains.size() : 5;
  for (size_t i = 0; i < shown; ++i) text += u"\n" + CString::FromUtf8(remains[i]);
  if (remains.size() > shown) text += CString::Formatted(u"\n等 %d 项", static_cast<int>(remains.size()));
  return text;
}

}  // namespace

void CMainWnd::InitWindow() {
  InitTitleBar(u"卸载曜川云手机");
  HLTop = Find<DuiLib::CVerticalLayoutUI>(u"HLTop");
  TabPanel = Find<DuiLib::CTabLayoutUI>(u"TabPanel");
  ChkDelLocalData = Find<DuiLib::COptionUI>(u"ChkDelLocalData");
  BtnUninstall = Find<DuiLib::CButtonUI>(u"BtnUninstall");
  BtnContent = Find<DuiLib::CButtonUI>(u"BtnContent");
  LblProg = Find<DuiLib::CLabelUI>(u"LblProg");
  ProgUninstall = Find<DuiLib::CProgressUI>(u"ProgUninstall");
  BtnUninstallFinishOK = Find<DuiLib::CButtonUI>(u"BtnUninstallFinishOK");
  if (BtnContent) BtnContent->SetVisible(false);
  if (ChkDelLocalData) ChkDelLocalData->SetVisible(false);
}

void CMainWnd::OnClick(DuiLib::TNotifyUI& msg) {
  DuiLib::CControlUI* sender = msg.pSender;
  if (sender == nullptr || OnTitleBarClick(sender)) return;
  if (sender == BtnUninstall) {
    if (started_) return;
    started_ = true;
    if (TabPanel) TabPanel->SelectItem(1);
    if (HLTop) HLTop->SetBkImage(u"Image/MainWndUninstallPage.png");
    std::thread(UninstallThreadProc).detach();
  } else if (sender == BtnUninstallFinishOK) {
    RemoveSelf();
    std::fflush(nullptr);
    std::quick_exit(0);
  }
}

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  if (uMsg == WM_UNINSTALL_PROGRESS) {
    bHandled = TRUE;
    const int percent = static_cast<int>(wParam);
    if (percent >= 0 && percent <= 100) {
      if (LblProg) LblProg->SetText(CString::Formatted(u"%d%%", percent));
      if (ProgUninstall) ProgUninstall->SetValue(percent);
    }
  } else if (uMsg == WM_UNINSTALL_DONE) {
    bHandled = TRUE;
    if (TabPanel) TabPanel->SelectItem(2);
    if (HLTop) HLTop->SetBkImage(u"Image/MainWndFinishPage.png");
    const UninstallOutcome& outcome = LastOutcome();
    if (!outcome.remains.empty()) ShowMessageBox(GetHWND(), RemainsText(outcome.remains));
  }
  return 0;
}
