/*
 * Gives dialog windows a shared base. On WM_CREATE it builds the controls from a skin file and
 * registers with the paint manager; notifications then go through the message map, where clicks on
 * the caption buttons are handled. HandleMessage tries the fixed handlers, then
 * HandleCustomMessage, then the paint manager, then the default, and stops at the first that
 * handles the message. The max and restore buttons swap visibility when a system command changes
 * the maximized state.
 */
#include "duilib/window_impl_base.h"

#include "duilib/dialog_builder.h"
#include "uicore/dispatch.h"

namespace DuiLib {

// Click notifications go to OnClick; everything else falls to CNotifyPump's chain.
DUI_BEGIN_MESSAGE_MAP(WindowImplBase, CNotifyPump)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

WindowImplBase::WindowImplBase() = default;
WindowImplBase::~WindowImplBase() = default;

// Unregisters before the base's final message, so no notification or filtered message reaches this
// object afterwards.
void WindowImplBase::OnFinalMessage(HWND hWnd) {
  m_PaintManager.RemoveNotifier(this);
  m_PaintManager.RemoveMessageFilter(this);
  CWindowWnd::OnFinalMessage(hWnd);
}

void WindowImplBase::Notify(TNotifyUI& msg) { NotifyPump(msg); }

void WindowImplBase::OnClick(TNotifyUI& msg) {
  if (!msg.pSender) return;
  const CDuiString name = msg.pSender->GetName();
  // Matched by the control's name in the skin; other names are ignored.
  if (name == u"closebtn")
    Close(IDCANCEL);
  else if (name == u"minbtn")
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (name == u"maxbtn")
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  else if (name == u"restorebtn")
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

LRESULT WindowImplBase::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
  // Return also reaches ResponseDefaultKeyEvent, which here handles only Escape; a result of 0
  // leaves the key unhandled.
  if (uMsg == WM_KEYDOWN && (wParam == static_cast<WPARAM>(VK_ESCAPE) || wParam == static_cast<WPARAM>(VK_RETURN))) {
    LRESULT r = ResponseDefaultKeyEvent(wParam);
    bHandled = r != 0;
    return r;
  }
  return 0;
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam == static_cast<WPARAM>(VK_ESCAPE)) {
    Close(IDCANCEL);
    return 1;
  }
  return 0;
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  // The paint manager is set up before building, because the builder is given it for the new
  // controls.
  m_PaintManager.Init(GetHWND(), CDuiString(GetWindowClassName()));
  CDialogBuilder builder;
  CDuiString skin = GetSkinFolder() + GetSkinFile();
  CControlUI* root = builder.Create(skin, nullptr, this, &m_PaintManager);
  if (!root) {
    buildError_ = builder.GetLastError();
    // Returning -1 tells CWindowWnd::Create that the window could not be built; the builder's
    // error is kept.
    return -1;
  }
  m_PaintManager.AttachDialog(root);
  m_PaintManager.AddNotifier(this);
  m_PaintManager.AddMessageFilter(this);
  InitWindow();
  const HWND self = GetHWND();
  // The window init notify is sent after the current message finishes. The task holds the handle,
  // not this, and sends only if a paint manager is still found for that handle.
  uicore::PostTask([self] {
    if (CPaintManagerUI* pm = CPaintManagerUI::FromWindow(self))
      pm->SendNotify(pm->GetRoot(), DUI_MSGTYPE_WINDOWINIT);
  });
  return 0;
}

LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  // Left unhandled so the message goes on to HandleCustomMessage, the paint manager and the
  // default.
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // The low four bits are masked off, as WM_SYSCOMMAND requires; a close becomes WM_CLOSE so it
  // takes the OnClose path.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    bHandled = TRUE;
    SendMessage(WM_CLOSE, 0, 0);
    return 0;
  }
  const bool wasMaximized = IsMaximized();
  LRESULT r = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  // Only a change of maximized state swaps the two buttons.
  if (wasMaximized != IsMaximized()) {
    CControlUI* maxBtn = m_PaintManager.FindControl(u"maxbtn");
    CControlUI* restoreBtn = m_PaintManager.FindControl(u"restorebtn");
    if (maxBtn) maxBtn->SetVisible(!IsMaximized());
    if (restoreBtn) restoreBtn->SetVisible(IsMaximized());
  }
  return r;
}

// A double click on the caption of a window that can be sized maximises it
// or restores it, through the system commands, so the caption buttons follow.
LRESULT WindowImplBase::OnNcLButtonDbClick(UINT, WPARAM, LPARAM, BOOL&) {
  if (CanMaximize()) SendMessage(WM_SYSCOMMAND, IsMaximized() ? SC_RESTORE : SC_MAXIMIZE, 0);
  return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT WindowImplBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // Starts as handled; each handler clears the flag to pass the message on, and the default case
  // clears it for messages not listed.
  BOOL bHandled = TRUE;
  switch (uMsg) {
    case WM_CREATE: lRes = OnCreate(uMsg, wParam, lParam, bHandled); break;
    case WM_CLOSE: lRes = OnClose(uMsg, wParam, lParam, bHandled); break;
    case WM_DESTROY: lRes = OnDestroy(uMsg, wParam, lParam, bHandled); break;
    case WM_SIZE: lRes = OnSize(uMsg, wParam, lParam, bHandled); break;
    case WM_SYSCOMMAND: lRes = OnSysCommand(uMsg, wParam, lParam, bHandled); break;
    case WM_NCLBUTTONDBLCLK: lRes = OnNcLButtonDbClick(uMsg, wParam, lParam, bHandled); break;
    default: bHandled = FALSE; break;
  }
  if (bHandled) return lRes;
  lRes = HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  if (bHandled) return lRes;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace DuiLib
