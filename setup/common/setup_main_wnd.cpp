/*
 * Gives the setup programs' shared window its behaviour: title bar clicks reach OnClick through
 * the message map, InitTitleBar publishes the handle in g_hMainWnd, and OnFinalMessage clears it
 * before the object deletes itself.
 */
#include "setup_main_wnd.h"

#include <cstdio>
#include <cstdlib>

std::atomic<HWND> g_hMainWnd{nullptr};

DUI_BEGIN_MESSAGE_MAP(CSetupMainWnd, DuiLib::WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

LRESULT CSetupMainWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // A double click on the non-client area is swallowed, so the window never maximises that way.
  if (uMsg == DuiLib::WM_NCLBUTTONDBLCLK) return 0;
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CSetupMainWnd::OnFinalMessage(HWND hWnd) {
  // The worker's next message finds no window from here on.
  g_hMainWnd.store(nullptr);
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CSetupMainWnd::InitTitleBar(const char16_t* title) {
  DuiLib::SetWindowText(GetHWND(), title);
  BtnMin = Find<DuiLib::CButtonUI>(u"BtnMin");
  BtnClose = Find<DuiLib::CButtonUI>(u"BtnClose");
  g_hMainWnd.store(GetHWND());
}

bool CSetupMainWnd::OnTitleBarClick(DuiLib::CControlUI* sender) {
  if (sender == BtnMin) {
    SendMessage(DuiLib::WM_SYSCOMMAND, DuiLib::SC_MINIMIZE, 0);
    return true;
  }
  if (sender == BtnClose) {
    Close(DuiLib::IDOK);
    return true;
  }
  return false;
}

void RunMainWindow(CSetupMainWnd* wnd, const std::function<void()>& atEnd) {
  if (wnd->Create(nullptr, u"MianWnd", 0x10CF0000, 0x100)) wnd->CenterWindow();
  wnd->ShowModal();
  DuiLib::CPaintManagerUI::Term();
  if (atEnd) atEnd();
  // quick_exit flushes no stdio stream, so buffered output is written out here first.
  std::fflush(nullptr);
  std::quick_exit(0);
}
