/*
 * Implements a drop-down list control. The rows are child controls of CComboUI that stay hidden
 * inside the combo, and a click on the combo opens a DropWindow pop-up built from them. CComboUI
 * keeps curSel_, the index of the chosen row or -1, and shifts it as rows are added and removed,
 * while Reindex refreshes each row's own index. Clicking a pop-up row closes the pop-up and posts
 * SelectItem back to the combo, which marks the row and sends an item-select notification. The
 * combo tracks its pop-up only by window handle, because the pop-up deletes itself when it closes.
 */
#include "duilib/combo.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "duilib/paint_manager.h"
#include "duilib/render_engine.h"
#include "uicore/dispatch.h"
#include "uicore/qtext.h"
#include "uicore/window.h"

namespace DuiLib {

using uicore::FromQ;
using uicore::ToQ;

namespace {

// One row of the drop-down: the text of a combo row, chosen by a click.
class DropRow : public uicore::Element {
 public:
  DropRow(const QString& text, std::function<void()> choose) : choose_(std::move(choose)) {
    SetText(text);
    SetAcceptsMouse(true);
  }

 protected:
  void OnEvent(const uicore::ElementEvent& ev) override {
    if (ev.type == uicore::EventType::Click && choose_) choose_();
  }

 private:
  std::function<void()> choose_;
};

// The drop-down window: a pop-up under the combo that closes on a choice,
// an outside click or Esc, and deletes itself when gone.
class DropWindow : public uicore::Window {
 public:
  // owner may be null when the combo has no owner window.
  DropWindow(CComboUI* combo, HWND owner) : combo_(combo) {
    CreateHost(owner, QString(), uicore::HostKind::Popup);
    SetClassName("ComboDropWnd");
  }

  // Each row copies its combo row's text, and its height when that row has a fixed one; otherwise
  // it uses rowHeight. Each color comes from info, or falls back to a default when the value is
  // zero, and the row at selected starts out marked.
  void Build(const TListInfoUI& info, const uicore::SkinContext* ctx, int rowHeight, int selected) {
    auto* list = new uicore::Container(uicore::LayoutKind::Vertical);
    list->SetContext(ctx);
    list->SetColor(uicore::ColorSlot::Bk, QColor(Qt::white));
    list->SetColor(uicore::ColorSlot::Border, QColor(0xFFD8D8D8u));
    list->SetBorderSize(1);
    list->SetInset({1, 1, 1, 1});
    list->EnableScrollBar(true, false);
    for (int i = 0; i < combo_->GetCount(); ++i) {
      CControlUI* item = combo_->GetItemAt(i);
      if (!item || !item->IsVisible()) continue;
      // The callback holds a guarded pointer and the pop-up's handle rather than raw pointers,
      // because the combo or the pop-up may be gone by the time it runs.
      QPointer<CComboUI> combo(combo_);
      const HWND self = GetHWND();
      auto* row = new DropRow(ToQ(item->GetText()), [combo, i, self] {
        if (uicore::Window* w = uicore::WindowFromHandle(self)) w->Close(uicore::kIdOk);
        // The selection is posted rather than made at once, so SelectItem and its notification run
        // later, outside this click, and only if the combo still exists.
        uicore::PostTask([combo, i] {
          if (combo) combo->SelectItem(i, false, true);
        });
      });
      row->SetFixedHeight(item->GetFixedHeight() > 0 ? item->GetFixedHeight() : rowHeight);
      row->SetFontId(info.nFont);
      uicore::Edges pad{info.rcTextPadding.left, info.rcTextPadding.top, info.rcTextPadding.right, info.rcTextPadding.bottom};
      // A layout that sets no text padding gets 6 pixels on the left and right.
      if (pad == uicore::Edges{}) pad = {6, 0, 6, 0};
      row->SetTextPadding(pad);
      row->SetColor(uicore::ColorSlot::Text, info.dwTextColor ? DwordToColor(info.dwTextColor) : QColor());
      row->SetColor(uicore::ColorSlot::HotBk, info.dwHotBkColor ? DwordToColor(info.dwHotBkColor) : QColor(0xFFE8F2FEu));
      row->SetColor(uicore::ColorSlot::HotText, info.dwHotTextColor ? DwordToColor(info.dwHotTextColor) : QColor());
      row->SetColor(uicore::ColorSlot::SelectedBk, info.dwSelectedBkColor ? DwordToColor(info.dwSelectedBkColor) : QColor());
      row->SetColor(uicore::ColorSlot::SelectedText,
                    info.dwSelectedTextColor ? DwordToColor(info.dwSelectedTextColor) : QColor());
      row->SetSelectedState(i == selected);
      list->Add(row);
    }
    SetRoot(list);
  }

  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    // Esc closes the pop-up as cancelled; every other message goes to the default handling.
    if (msg == uicore::kWmKeyDown && wp == static_cast<WPARAM>(uicore::kVkEscape)) {
      Close(uicore::kIdCancel);
      return 0;
    }
    return DefaultHandle(msg, wp, lp);
  }

 protected:
  // The pop-up owns itself. Activate creates it with new and it is freed here once its window is
  // gone, so nothing else may delete it.
  void OnFinalMessage() override { delete this; }

 private:
  CComboUI* combo_;
};

}  // namespace

CComboUI::CComboUI() {
  SetAcceptsMouse(true);
  auto& st = MutableTextStyle();
  st.singleLine = true;
  st.ellipsis = true;
  info_.rcTextPadding = RECT{6, 0, 6, 0};
}

// Closes any open pop-up so it does not outlive the combo it points to.
CComboUI::~CComboUI() { CloseDropDown(); }

void* CComboUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"Combo") == 0) return this;
  // Exposes the combo as a list owner so rows can attach to it.
  if (name.CompareNoCase(u"IList") == 0) return static_cast<IListOwnerUI*>(this);
  return CContainerUI::GetInterface(name);
}

bool CComboUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CComboUI::AddAt(CControlUI* control, int index) {
  // The index is clamped to the current count. A row inserted at or before the chosen one moves
  // the choice down by one: with choice 2, an insert at 1 makes it 3.
  const int at = std::clamp(index, 0, GetCount());
  if (!CContainerUI::AddAt(control, at)) return false;
  auto* item = qobject_cast<CListElementUI*>(control);
  if (item) item->SetOwner(this);
  if (curSel_ >= at) ++curSel_;
  Reindex();
  // A row that arrives chosen (selected="true" in a layout) becomes the choice.
  if (item && item->IsSelectedState() && curSel_ < 0) curSel_ = at;
  update();
  return true;
}

bool CComboUI::Remove(CControlUI* control, bool bDoNotDestroy) {
  const int index = GetItemIndex(control);
  if (index < 0) return false;
  // The choice is adjusted before the base removal: removing the chosen row clears it, and
  // removing an earlier row moves it up by one.
  if (index == curSel_) curSel_ = -1;
  else if (index < curSel_) --curSel_;
  if (!CContainerUI::Remove(control, bDoNotDestroy)) return false;
  Reindex();
  update();
  return true;
}

bool CComboUI::RemoveAt(int index, bool bDoNotDestroy) { return Remove(GetItemAt(index), bDoNotDestroy); }

void CComboUI::RemoveAll() {
  // The choice is cleared before the rows go, so it never points at a removed row.
  curSel_ = -1;
  CContainerUI::RemoveAll();
  update();
}

// Rows that do not answer to the ListItem interface get no index.
void CComboUI::Reindex() {
  for (int i = 0; i < GetCount(); ++i)
    if (CControlUI* c = GetItemAt(i))
      if (auto* item = static_cast<CListElementUI*>(c->GetInterface(u"ListItem"))) item->SetIndex(i);
}

CDuiString CComboUI::GetText() const {
  // Shows the chosen row's text; when GetItemAt yields no row, it falls back to the combo's own
  // text.
  if (CControlUI* item = GetItemAt(curSel_)) return item->GetText();
  return CControlUI::GetText();
}

bool CComboUI::SelectItem(int iIndex, bool bTakeFocus, bool bTriggerEvent) {
  // Choosing the current index, -1 included, returns true and sends no notification.
  if (iIndex == curSel_) return true;
  const int old = curSel_;
  if (CControlUI* prev = GetItemAt(old)) prev->SetSelectedState(false);
  CControlUI* next = GetItemAt(iIndex);
  // An index with no row clears the choice, after the previous row has already been unmarked, and
  // returns false.
  if (!next) {
    curSel_ = -1;
    update();
    return false;
  }
  curSel_ = iIndex;
  next->SetSelectedState(true);
  if (bTakeFocus) SetFocus();
  update();
  if (bTriggerEvent)
    if (CPaintManagerUI* pm = GetManager()) pm->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, iIndex, old);
  return true;
}

// Because only the handle is kept, a pop-up that has closed and deleted itself reads as not
// dropped.
bool CComboUI::IsDropped() const { return drop_ && uicore::IsWindowHandle(drop_); }

void CComboUI::CloseDropDown() {
  // The window is found by handle, so a pop-up that is already gone is simply skipped.
  if (uicore::Window* w = uicore::WindowFromHandle(drop_)) w->Close(uicore::kIdCancel);
  drop_ = nullptr;
}

bool CComboUI::Activate() {
  // Fails when the base class refuses activation or when a pop-up is already open.
  if (!CControlUI::Activate() || IsDropped()) return false;
  CPaintManagerUI* pm = GetManager();
  if (pm) pm->SendNotify(this, DUI_MSGTYPE_DROPDOWN);
  uicore::Window* owner = OwnerWindow();
  auto* drop = new DropWindow(this, owner ? owner->GetHWND() : nullptr);
  QFont f = pm ? pm->Fonts().Get(info_.nFont) : TextFont();
  // Rows without a fixed height use the list font's height plus 10 pixels.
  const int rowHeight = QFontMetrics(f).height() + 10;
  drop->Build(info_, pm ? pm->Context() : &uicore::DefaultSkinContext(), rowHeight, curSel_);
  // The sum starts at 2. With three rows and a 14-pixel font, rowHeight is 24 and total is 74;
  // with no dropboxsize height the cap is 150, so h is 74.
  int total = 2;
  for (int i = 0; i < GetCount(); ++i)
    if (CControlUI* item = GetItemAt(i); item && item->IsVisible())
      total += item->GetFixedHeight() > 0 ? item->GetFixedHeight() : rowHeight;
  const int h = std::min(total, dropSize_.cy > 0 ? dropSize_.cy : 150);
  const int w = dropSize_.cx > 0 ? dropSize_.cx : width();
  QPoint at = mapToGlobal(QPoint(0, height()));
  // Without room below the combo on its screen, the list opens above it.
  QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect work = screen->availableGeometry();
    const int above = mapToGlobal(QPoint(0, 0)).y() - h;
    // The list opens above only when it would pass the bottom of the work area and there is room
    // above. Otherwise it stays below even if it gets cut off.
    if (at.y() + h > work.top() + work.height() && above >= work.top()) at.setY(above);
  }
  // The pop-up is at least 4 pixels tall, however small h comes out.
  drop->ResizeTo(w, std::max(h, 4));
  drop->MoveTo(at.x(), at.y());
  drop->Show(true, true);
  drop_ = drop->GetHWND();
  return true;
}

void CComboUI::DoEvent(TEventUI& event) {
  // Only a click is handled, and it opens the list.
  if (event.Type == UIEVENT_CLICK) Activate();
}

void CComboUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const QString n = ToQ(name).toLower();
  const QString v = ToQ(value);
  // Attributes that SetListInfoAttribute recognizes go into info_ and stop here.
  if (SetListInfoAttribute(info_, n, v)) return;
  if (n == "dropboxsize") {
    QSize s = uicore::ParseSize(v);
    dropSize_ = SIZE{s.width(), s.height()};
  } else if (n == "textpadding") {
    // textpadding goes to CControlUI directly instead of through CContainerUI.
    CControlUI::SetAttribute(name, value);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

// The rows live in the combo but only the drop-down shows them.
void CComboUI::Arrange() {
  // Marks the layout as done without placing any row, and hides any row that is showing.
  layoutDirty_ = false;
  for (uicore::Element* item : Items())
    if (!item->isHidden()) item->hide();
}

void CComboUI::PaintText(HDC hDC) {
  CDuiString text = GetText();
  // Nothing is drawn for empty text; otherwise the text goes on one line, centered vertically
  // inside the text padding.
  if (text.IsEmpty()) return;
  uicore::Edges pad = TextPadding();
  QRect r = rect().adjusted(pad.left, pad.top, -pad.right, -pad.bottom);
  uicore::TextStyle st = uicore::Element::GetTextStyle();
  st.singleLine = true;
  st.valign = uicore::VAlign::Center;
  uicore::DrawText(*hDC->painter, r, ToQ(text), TextFont(), CurrentTextColor(), st);
}

}  // namespace DuiLib
