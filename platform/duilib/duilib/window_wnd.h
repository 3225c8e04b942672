// CWindowWnd: a window of the kit over the core window (handle, create,
// show, modal loop, close, messages); CNotifyPump: notify-map dispatch.
#pragma once

#include <map>

#include "duilib/ui_defs.h"
#include "uicore/window.h"

namespace DuiLib {

class CNotifyPump {
 public:
  virtual ~CNotifyPump() = default;
  bool AddVirtualWnd(const CDuiString& name, CNotifyPump* object);
  bool RemoveVirtualWnd(const CDuiString& name);
  // Dispatches through the virtual window named by the message, else through
  // this class's map and its bases'.
  void NotifyPump(TNotifyUI& msg);
  static const DUI_MSGMAP* GetThisMessageMap();
  virtual const DUI_MSGMAP* GetMessageMap() const;

 protected:
  bool LoopDispatch(TNotifyUI& msg);

 private:
  std::map<CDuiString, CNotifyPump*> virtualWnds_;
};

class CWindowWnd : public uicore::Window {
 public:
  CWindowWnd();
  ~CWindowWnd() override;

  HWND GetHWND() const { return uicore::Window::GetHWND(); }
  operator HWND() const { return GetHWND(); }  // NOLINT

  // Position and size: CW_USEDEFAULT leaves them to the layout and CenterWindow.
  // Null when the window could not be built (its layout is missing).
  HWND Create(HWND hwndParent, const CDuiString& name, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU hMenu = nullptr);
  HWND Create(HWND hwndParent, const CDuiString& name, DWORD dwStyle, DWORD dwExStyle, const RECT rc,
              HMENU hMenu = nullptr);
  void ShowWindow(bool bShow = true, bool bTakeFocus = true);
  // The value given to Close; IDCANCEL when the window was never created.
  UINT ShowModal();
  void Close(UINT nRet = IDOK);
  void CenterWindow();
  void SetIcon(UINT nRes);
  LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
  void ResizeClient(int cx = -1, int cy = -1);

 protected:
  virtual LPCTSTR GetWindowClassName() const = 0;
  virtual LPCTSTR GetSuperClassName() const { return nullptr; }
  virtual UINT GetClassStyle() const { return 0; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  // After the window is destroyed (also once for a window that failed to be
  // created, when its modal loop is asked for); may delete the object.
  virtual void OnFinalMessage(HWND hWnd);

 private:
  void OnFinalMessage() final;
  bool failed_ = false;
};

}  // namespace DuiLib
