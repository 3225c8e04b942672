/*
 * Dispatches control notifications through chained message maps, optionally first to a named
 * sub-pump, and adapts Win32-style window creation, modal display and messaging onto
 * uicore::Window. A window whose WM_CREATE fails is closed at once, and its final message is held
 * back until ShowModal delivers it.
 */
#include "duilib/window_wnd.h"

#include "duilib/control.h"
#include "uicore/dispatch.h"
#include "uicore/qtext.h"

namespace DuiLib {

bool CNotifyPump::AddVirtualWnd(const CDuiString& name, CNotifyPump* object) {
  // Refuses null and a name already taken; an existing entry is never replaced.
  return object && virtualWnds_.emplace(name, object).second;
}

bool CNotifyPump::RemoveVirtualWnd(const CDuiString& name) { return virtualWnds_.erase(name) != 0; }

const DUI_MSGMAP* CNotifyPump::GetThisMessageMap() {
  // An empty map with no base ends every chain.
  static const DUI_MSGMAP_ENTRY entries[] = {{nullptr, nullptr, nullptr}};
  static const DUI_MSGMAP map = {nullptr, entries};
  return &map;
}

const DUI_MSGMAP* CNotifyPump::GetMessageMap() const { return GetThisMessageMap(); }

// A message naming a registered virtual window goes to that pump first; if the name is not found
// or that pump does not handle it, this pump's own maps get it.
void CNotifyPump::NotifyPump(TNotifyUI& msg) {
  if (!msg.sVirtualWnd.IsEmpty()) {
    auto it = virtualWnds_.find(msg.sVirtualWnd);
    if (it != virtualWnds_.end() && it->second->LoopDispatch(msg)) return;
  }
  LoopDispatch(msg);
}

// Walks from the most derived map through the base maps. The first entry whose type matches and
// whose control name is empty or equals the sender's name handles the message, and only that entry
// runs.
bool CNotifyPump::LoopDispatch(TNotifyUI& msg) {
  const CDuiString senderName = msg.pSender ? msg.pSender->GetName() : CDuiString();
  for (const DUI_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const DUI_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
      if (msg.sType != CDuiString(e->sMsgType)) continue;
      if (e->sCtrlName && e->sCtrlName[0] && senderName != CDuiString(e->sCtrlName)) continue;
      e->pfn(this, msg);
      return true;
    }
    if (map->pfnGetBaseMap == nullptr) break;
  }
  return false;
}

CWindowWnd::CWindowWnd() = default;
CWindowWnd::~CWindowWnd() = default;

HWND CWindowWnd::Create(HWND hwndParent, const CDuiString& name, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy, HMENU) {
  // Creating twice returns the existing handle.
  if (GetHWND()) return GetHWND();
  HWND h = CreateHost(hwndParent, uicore::ToQ(name));
  SetClassName(QString::fromUtf16(GetWindowClassName()));
  if (dwExStyle & WS_EX_TOPMOST) SetTopMost(true);
  // Size and position apply only when given; a size must also be positive in both dimensions.
  if (cx != CW_USEDEFAULT && cy != CW_USEDEFAULT && cx > 0 && cy > 0) ResizeTo(cx, cy);
  if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) MoveTo(x, y);
  if (Send(WM_CREATE, 0, 0) == static_cast<LRESULT>(-1)) {
    // The window could not be built: it goes away without a final message
    // now; ShowModal reports 2 and delivers it.
    failed_ = true;
    uicore::Window::Close(IDCANCEL);
    return nullptr;
  }
  if (dwStyle & WS_VISIBLE) ShowWindow(true, true);
  return h;
}

HWND CWindowWnd::Create(HWND hwndParent, const CDuiString& name, DWORD dwStyle, DWORD dwExStyle, const RECT rc,
                        HMENU hMenu) {
  // Example: the rect 10,20,110,80 becomes position 10,20 and size 100 by 60.
  return Create(hwndParent, name, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, hMenu);
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus) { Show(bShow, bTakeFocus); }

UINT CWindowWnd::ShowModal() {
  // After a failed create, the held-back final message is delivered once here and IDCANCEL is
  // returned; a window no longer alive also gives IDCANCEL.
  if (failed_ || !IsAlive()) {
    if (failed_) {
      failed_ = false;
      OnFinalMessage(nullptr);
    }
    return IDCANCEL;
  }
  return static_cast<UINT>(uicore::Window::ShowModal());
}

void CWindowWnd::Close(UINT nRet) { uicore::Window::Close(static_cast<int>(nRet)); }
void CWindowWnd::CenterWindow() { uicore::Window::CenterWindow(); }

// Icons come from the desktop entry; resource numbers have no image here.
void CWindowWnd::SetIcon(UINT) {}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return uicore::SendMessageTo(GetHWND(), uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  return uicore::PostMessageTo(GetHWND(), uMsg, wParam, lParam) ? 1 : 0;
}

void CWindowWnd::ResizeClient(int cx, int cy) {
  QRect r = ClientRect();
  // A negative value keeps that dimension: -1, 300 keeps the width and sets the height to 300.
  ResizeTo(cx < 0 ? r.width() : cx, cy < 0 ? r.height() : cy);
}

LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) { return DefaultHandle(uMsg, wParam, lParam); }

void CWindowWnd::OnFinalMessage(HWND) {}

void CWindowWnd::OnFinalMessage() {
  // Held back after a failed create, since ShowModal delivers it instead.
  if (failed_) return;
  OnFinalMessage(GetHWND());
}

}  // namespace DuiLib
