/*
 * Implements popup menus: a menu window builds its layout from XML, finds the menu list inside it,
 * sizes itself and places itself at the given point within the screen's work area. A chosen item
 * closes the menu and is reported to the owner window as a WM_MENUCLICK record posted to run
 * later. Menu elements are list container elements whose click calls back into the window that
 * hosts them. A process-wide list of shown menu handles lets the free functions at the end map a
 * native window or menu handle back to a live menu and list its items' screen rectangles.
 */
#include "duilib/menu.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "duilib/dialog_builder.h"
#include "duilib/paint_manager.h"
#include "uicore/dispatch.h"
#include "uicore/qtext.h"

namespace DuiLib {

namespace {

// Copies at most capacity - 1 characters and always terminates, so capacity must be at least 1.
// Example: a 300-character name into 256 keeps 255.
void CopyText(TCHAR* dst, size_t capacity, const CDuiString& text) {
  const size_t n = std::min(static_cast<size_t>(text.GetLength()), capacity - 1);
  std::memcpy(dst, text.GetString(), n * sizeof(TCHAR));
  dst[n] = 0;
}

// Handles of the menus shown so far; a closed one is dropped when met.
std::vector<HWND>& ShownMenus() {
  // Allocated once and never freed, so no destructor runs at exit.
  static std::vector<HWND>* menus = new std::vector<HWND>;
  return *menus;
}

// Gives null for a handle with no window or with a window that is not a menu window; this is how
// closed menus are recognised.
CMenuWnd* LiveMenu(HWND handle) { return dynamic_cast<CMenuWnd*>(uicore::WindowFromHandle(handle)); }

// Depth-first search that checks the root itself first and returns the first control answering to
// "Menu".
CMenuUI* FindMenu(CControlUI* root) {
  if (!root) return nullptr;
  if (auto* m = static_cast<CMenuUI*>(root->GetInterface(u"Menu"))) return m;
  for (uicore::Element* child : root->Items())
    if (auto* c = qobject_cast<CControlUI*>(child))
      if (CMenuUI* m = FindMenu(c)) return m;
  return nullptr;
}

// Where a menu of `size` starting at `start` goes between lo and hi (end
// excluded), opened from `point`.
int FitOnScreen(int start, int size, int point, int lo, int hi) {
  // Opens on the other side of the point when the menu overflows the far edge and fits before the
  // point, or starts before lo and fits after it. Example: range 0 to 1080, point 1000, size 200,
  // start 1000: 1200 > 1080 and 800 >= 0, so 800.
  if (start + size > hi && point - size >= lo) return point - size;
  if (start < lo && point + size <= hi) return point;
  // std::max keeps the bounds in order when the menu is larger than the range; the menu then
  // starts at lo.
  return std::clamp(start, lo, std::max(lo, hi - size));
}

}  // namespace

CMenuUI::CMenuUI() = default;

void* CMenuUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"Menu") == 0) return this;
  return CListUI::GetInterface(name);
}

CMenuElementUI::CMenuElementUI() { SetHandCursor(false); }

void* CMenuElementUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"MenuElement") == 0) return this;
  return CListContainerElementUI::GetInterface(name);
}

// Only elements hosted in a CMenuWnd report a choice.
bool CMenuElementUI::Activate() {
  if (!CControlUI::Activate()) return false;
  if (auto* wnd = dynamic_cast<CMenuWnd*>(OwnerWindow())) wnd->Choose(this);
  return true;
}

void CMenuElementUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_CLICK) Activate();
}

// A fixed width wins. Otherwise children are summed side by side, each as text width plus text
// padding plus 10 and its own padding; with no children, the element's text in the list font plus
// the list's horizontal padding and 20.
int CMenuElementUI::NeededWidth() const {
  if (FixedWidth() > 0) return FixedWidth();
  const TListInfoUI* info = owner_ ? owner_->GetListInfo() : nullptr;
  CPaintManagerUI* pm = GetManager();
  QFont f = pm ? pm->Fonts().Get(info ? info->nFont : -1) : TextFont();
  int w = 0;
  if (Count() > 0) {
    for (uicore::Element* child : Items()) {
      if (!child->IsVisibleFlag()) continue;
      const auto& pad = child->Padding();
      int cw = child->FixedWidth();
      if (cw <= 0) {
        const auto& tp = child->TextPadding();
        cw = QFontMetrics(child->TextFont()).horizontalAdvance(child->Text()) + tp.left + tp.right + 10;
      }
      w += cw + pad.left + pad.right;
    }
  } else {
    const int padding = info ? info->rcTextPadding.left + info->rcTextPadding.right : 0;
    w = QFontMetrics(f).horizontalAdvance(Text()) + padding + 20;
  }
  return w;
}

void CMenuElementUI::PaintText(HDC hDC) { CListElementUI::PaintText(hDC); }

CMenuWnd::CMenuWnd() = default;
CMenuWnd::~CMenuWnd() = default;

ContextMenuObserver& CMenuWnd::GetGlobalContextMenuObserver() {
  static ContextMenuObserver* observer = new ContextMenuObserver;
  return *observer;
}

// Does nothing if the window already exists; the menu element argument is not used.
void CMenuWnd::Init(CMenuElementUI*, STRINGorID xml, POINT point, CPaintManagerUI* pMainPaintManager,
                    CStdStringPtrMap* pMenuCheckInfo, DWORD dwAlignment) {
  if (GetHWND()) return;
  ownerWindow_ = pMainPaintManager ? pMainPaintManager->GetPaintWindow() : nullptr;
  point_ = point;
  alignment_ = dwAlignment;
  if (pMenuCheckInfo) GetGlobalContextMenuObserver().SetMenuCheckInfo(pMenuCheckInfo);
  CreateHost(ownerWindow_, QString(), uicore::HostKind::Popup);
  SetClassName(QString::fromUtf16(GetWindowClassName()));
  pm_.Init(GetHWND(), u"MenuWnd");
  std::vector<HWND>& shown = ShownMenus();
  // Handles of closed menus are dropped here before this one is added.
  shown.erase(std::remove_if(shown.begin(), shown.end(), [](HWND h) { return !LiveMenu(h); }), shown.end());
  shown.push_back(GetHWND());
  CDialogBuilder builder;
  CControlUI* root = builder.Create(xml, nullptr, nullptr, &pm_);
  if (!root) {
    // A menu without its layout still works as a plain list.
    root = new CMenuUI;
  }
  pm_.AttachDialog(root);
  pm_.AddNotifier(this);
  // Null when the built layout holds no menu list; ResizeMenu then leaves the window's size alone.
  menu_ = FindMenu(root);
  ResizeMenu();
  Show(true, true);
}

// Width is the widest item's need, at least 100, plus the horizontal inset; height is the sum of
// visible item heights plus the vertical inset, at least 4. The alignment flags make the point the
// menu's right or bottom edge before the position is fitted to the screen.
void CMenuWnd::ResizeMenu() {
  CControlUI* root = pm_.GetRoot();
  if (!root || !menu_) return;
  const RECT inset = menu_->GetInset();
  int w = 100, h = inset.top + inset.bottom;
  for (int i = 0; i < menu_->GetCount(); ++i) {
    CControlUI* c = menu_->GetItemAt(i);
    if (!c || !c->IsVisible()) continue;
    if (auto* item = static_cast<CMenuElementUI*>(c->GetInterface(u"MenuElement"))) w = std::max(w, item->NeededWidth());
    // Each item's height is estimated with the width found so far, not the final width.
    h += c->EstimateSize(QSize(w, 0)).height();
  }
  w += inset.left + inset.right;
  h = std::max(h, 4);
  int x = point_.x, y = point_.y;
  if (alignment_ & eMenuAlignment_Right) x -= w;
  if (alignment_ & eMenuAlignment_Bottom) y -= h;
  // Like a system menu, it opens on the other side of the point rather than
  // run off the screen, and stays on it when neither side has room.
  QScreen* screen = QGuiApplication::screenAt(QPoint(point_.x, point_.y));
  // A point that lies on no screen uses the primary screen; with no screen at all the position is
  // kept as computed.
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect work = screen->availableGeometry();
    x = FitOnScreen(x, w, point_.x, work.left(), work.left() + work.width());
    y = FitOnScreen(y, h, point_.y, work.top(), work.top() + work.height());
  }
  ResizeTo(w, h);
  MoveTo(x, y);
  LayoutNow();
}

// The texts are copied before Close. After Send the record is not freed here, so the receiver of
// WM_MENUCLICK takes it over.
void CMenuWnd::Choose(CMenuElementUI* item) {
  if (!item || IsClosing()) return;
  auto* cmd = new MenuCmd{};
  CopyText(cmd->szName, 256, item->GetName());
  CopyText(cmd->szUserData, 1024, item->GetUserData());
  CopyText(cmd->szText, 1024, item->GetText());
  cmd->bChecked = item->IsSelected() ? 1 : 0;
  // Captured by value, so the posted task does not read this window after it closes.
  const HWND owner = ownerWindow_;
  Close(IDOK);
  // Reported after the menu's own handlers return; a record whose window
  // is gone is released here.
  bool posted = uicore::PostTask([owner, cmd] {
    uicore::Window* w = uicore::WindowFromHandle(owner);
    if (!w) {
      delete cmd;
      return;
    }
    w->Send(WM_MENUCLICK, reinterpret_cast<WPARAM>(cmd), 0);
  });
  // A failed post frees the record, so every path that never reaches Send releases it.
  if (!posted) delete cmd;
}

void CMenuWnd::Notify(TNotifyUI&) {}

LRESULT CMenuWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // Escape closes with IDCANCEL, so no choice is reported.
  if (uMsg == WM_KEYDOWN && wParam == static_cast<WPARAM>(VK_ESCAPE)) {
    Close(IDCANCEL);
    return 0;
  }
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// The menu handle is a menu window's handle reinterpreted; false means no live menu has it. Item
// rectangles are shifted by the host's global origin into screen coordinates, texts are cut to 255
// characters, and entries are appended to out without clearing it.
bool MenuItemsOf(HMENU menu, std::vector<MenuItemRect>& out) {
  CMenuWnd* wnd = LiveMenu(reinterpret_cast<HWND>(menu));
  if (!wnd || !wnd->Host()) return false;
  CMenuUI* list = wnd->GetMenuUI();
  const QPoint origin = wnd->Host()->mapToGlobal(QPoint(0, 0));
  for (int i = 0; list && i < list->GetCount(); ++i) {
    CControlUI* control = list->GetItemAt(i);
    auto* item = control ? static_cast<CMenuElementUI*>(control->GetInterface(u"MenuElement")) : nullptr;
    if (!item) continue;
    RECT rect = item->GetPos();
    rect.left += origin.x();
    rect.right += origin.x();
    rect.top += origin.y();
    rect.bottom += origin.y();
    out.push_back({item->GetText().Left(255), rect});
  }
  return true;
}

// Searches the shown menus in order for one whose host has this native id; handles of closed menus
// are skipped here, not removed.
HMENU MenuOfNativeWindow(uintptr_t nativeWindow) {
  if (!nativeWindow) return nullptr;
  for (HWND handle : ShownMenus()) {
    CMenuWnd* wnd = LiveMenu(handle);
    if (wnd && wnd->Host() && wnd->Host()->internalWinId() == nativeWindow) return wnd->GetMenuHandle();
  }
  return nullptr;
}

}  // namespace DuiLib
