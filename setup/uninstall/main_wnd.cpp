#include "main_wnd.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "msg_wnd.h"
#include "uninstall_worker.h"

namespace {

template <typename T>
T* Find(DuiLib::CPaintManagerUI& pm, const char16_t* name) {
  return dynamic_cast<T*>(pm.FindControl(name));
}

// The few first leftovers, one a line, for the message box.
CString RemainsText(const std::vector<std::string>& remains) {
  CString text(u"以下文件未能删除，请手动删除：");
  const size_t shown = remains.size() < 5 ? remains.size() : 5;
  for (size_t i = 0; i < shown; ++i) text += u"\n" + CString::FromUtf8(remains[i]);
  if (remains.size() > shown) text += CString::Formatted(u"\n等 %d 项", static_cast<int>(remains.size()));
  return text;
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
  g_hMainWnd.store(nullptr);
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CMainWnd::InitWindow() {
  DuiLib::SetWindowText(GetHWND(), u"卸载曜川云手机");
  DuiLib::CPaintManagerUI& pm = m_PaintManager;
  HLTop = Find<DuiLib::CVerticalLayoutUI>(pm, u"HLTop");
  BtnMin = Find<DuiLib::CButtonUI>(pm, u"BtnMin");
  BtnClose = Find<DuiLib::CButtonUI>(pm, u"BtnClose");
  TabPanel = Find<DuiLib::CTabLayoutUI>(pm, u"TabPanel");
  ChkDelLocalData = Find<DuiLib::COptionUI>(pm, u"ChkDelLocalData");
  BtnUninstall = Find<DuiLib::CButtonUI>(pm, u"BtnUninstall");
  BtnContent = Find<DuiLib::CButtonUI>(pm, u"BtnContent");
  LblProg = Find<DuiLib::CLabelUI>(pm, u"LblProg");
  ProgUninstall = Find<DuiLib::CProgressUI>(pm, u"ProgUninstall");
  BtnUninstallFinishOK = Find<DuiLib::CButtonUI>(pm, u"BtnUninstallFinishOK");
  if (BtnContent) BtnContent->SetVisible(false);
  if (ChkDelLocalData) ChkDelLocalData->SetVisible(false);
  g_hMainWnd.store(GetHWND());
}

void CMainWnd::OnClick(DuiLib::TNotifyUI& msg) {
  DuiLib::CControlUI* sender = msg.pSender;
  if (sender == nullptr) return;
  if (sender == BtnMin) {
    SendMessage(DuiLib::WM_SYSCOMMAND, DuiLib::SC_MINIMIZE, 0);
  } else if (sender == BtnClose) {
    Close(1);
  } else if (sender == BtnUninstall) {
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
