// Pop-up menus: CMenuWnd builds a menu window from a layout ("Menu.xml"),
// the caller fills its CMenuUI with CMenuElementUI items and resizes it;
// a chosen item is reported to the window of the main paint manager with
// WM_MENUCLICK (1027) and a MenuCmd record that the receiver releases with
// CPaintManagerUI::DeletePtr. The menu closes on a choice, an outside click
// or Esc. CMenuWnd objects belong to their creator, who deletes them.
#pragma once

#include "duilib/list.h"
#include "duilib/paint_manager.h"
#include "duilib/window_wnd.h"

namespace DuiLib {

struct MenuCmd {
  TCHAR szName[256];
  TCHAR szUserData[1024];
  TCHAR szText[1024];
  BOOL bChecked;
};

enum MenuAlignment {
  eMenuAlignment_Left = 1 << 1,
  eMenuAlignment_Top = 1 << 2,
  eMenuAlignment_Right = 1 << 3,
  eMenuAlignment_Bottom = 1 << 4,
};

class ContextMenuObserver {
 public:
  void SetMenuCheckInfo(CStdStringPtrMap* info) { checkInfo_ = info; }
  CStdStringPtrMap* GetMenuCheckInfo() const { return checkInfo_; }

 private:
  CStdStringPtrMap* checkInfo_ = nullptr;
};

class CMenuUI : public CListUI {
  Q_OBJECT

 public:
  CMenuUI();
  LPCTSTR GetClass() const override { return u"MenuUI"; }
  void* GetInterface(const CDuiString& name) override;
};

class CMenuElementUI : public CListContainerElementUI {
  Q_OBJECT

 public:
  CMenuElementUI();
  LPCTSTR GetClass() const override { return u"MenuElementUI"; }
  void* GetInterface(const CDuiString& name) override;
  bool Activate() override;
  void DoEvent(TEventUI& event) override;
  // Width the item needs for its text or its fixed-size children.
  int NeededWidth() const;

 protected:
  void PaintText(HDC hDC) override;
};

class CMenuWnd : public CWindowWnd, public INotifyUI {
 public:
  CMenuWnd();
  ~CMenuWnd() override;

  static ContextMenuObserver& GetGlobalContextMenuObserver();
  // Creates and shows the menu with its corner at point (screen coordinates).
  void Init(CMenuElementUI* pOwner, STRINGorID xml, POINT point, CPaintManagerUI* pMainPaintManager,
            CStdStringPtrMap* pMenuCheckInfo = nullptr,
            DWORD dwAlignment = eMenuAlignment_Left | eMenuAlignment_Top);
  CMenuUI* GetMenuUI() const { return menu_; }
  // Sizes the window to its items and places it by the alignment.
  void ResizeMenu();
  CPaintManagerUI& GetPaintManager() { return pm_; }

  // Reports the item to the owner and closes the menu.
  void Choose(CMenuElementUI* item);

  // The handle that names the shown menu to code outside the kit; null
  // before Init.
  HMENU GetMenuHandle() const { return reinterpret_cast<HMENU>(GetHWND()); }
  void Notify(TNotifyUI& msg) override;

 protected:
  LPCTSTR GetWindowClassName() const override { return u"MenuWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  CPaintManagerUI pm_;
  CMenuUI* menu_ = nullptr;
  HWND ownerWindow_ = nullptr;
  POINT point_;
  DWORD alignment_ = eMenuAlignment_Left | eMenuAlignment_Top;
};

struct MenuItemRect {
  CDuiString text;
  RECT rect;  // screen coordinates
};

// UI thread. The items of a live menu in their order; false when the handle
// names no live menu.
bool MenuItemsOf(HMENU menu, std::vector<MenuItemRect>& out);
// UI thread. The live menu whose window is the native (X11) window; null
// when none is.
HMENU MenuOfNativeWindow(uintptr_t nativeWindow);

}  // namespace DuiLib
