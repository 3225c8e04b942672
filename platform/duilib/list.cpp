/*
 * Implements the list control: a vertical layout holding a header row and a body of items, with
 * the list tracking the selected index and the styling shared by its items. Items hold their owner
 * list and their index, and the list renumbers them after every insert, move or removal so an item
 * can select itself through its owner. The list's TListInfoUI, filled from "item..." attributes,
 * supplies each item's default font, colours, padding and alignment, and an item's own font,
 * padding or colours win where set. Container items place their children in the header's visible
 * columns.
 */
#include "duilib/list.h"

#include <QFontMetrics>
#include <QPointer>

#include "duilib/paint_manager.h"
#include "duilib/render_engine.h"
#include "uicore/color.h"
#include "uicore/qtext.h"

namespace DuiLib {

using uicore::ToQ;

// Applies one lower-case "item..." attribute to the shared item info and returns whether the name
// was known, so the caller can pass other names on. The painters below treat a colour stored as
// zero as unset.
bool SetListInfoAttribute(TListInfoUI& info, const QString& n, const QString& v) {
  auto color = [&](DWORD& field) {
    field = ColorToDword(uicore::ParseColor(v));
    return true;
  };
  if (n == "itemfont") { info.nFont = v.toInt(); return true; }
  if (n == "itemtextcolor") return color(info.dwTextColor);
  if (n == "itembkcolor") return color(info.dwBkColor);
  if (n == "itemselectedtextcolor") return color(info.dwSelectedTextColor);
  if (n == "itemselectedbkcolor") return color(info.dwSelectedBkColor);
  if (n == "itemhottextcolor") return color(info.dwHotTextColor);
  if (n == "itemhotbkcolor") return color(info.dwHotBkColor);
  if (n == "itemdisabledtextcolor") return color(info.dwDisabledTextColor);
  if (n == "itemalternatebk") { info.bAlternateBk = uicore::ParseBool(v); return true; }
  if (n == "itemtextpadding") {
    uicore::Edges e = uicore::ParseEdges(v);
    info.rcTextPadding = RECT{e.left, e.top, e.right, e.bottom};
    return true;
  }
  if (n == "itemalign") {
    // Old alignment flags are cleared first, so a later value replaces an earlier one; a value
    // holding neither word sets neither flag, and one holding both sets both.
    info.uTextStyle &= ~(DT_CENTER | DT_RIGHT);
    if (v.contains("center")) info.uTextStyle |= DT_CENTER;
    if (v.contains("right")) info.uTextStyle |= DT_RIGHT;
    return true;
  }
  if (n == "itemendellipsis") {
    if (uicore::ParseBool(v)) info.uTextStyle |= DT_END_ELLIPSIS; else info.uTextStyle &= ~DT_END_ELLIPSIS;
    return true;
  }
  return false;
}

CListElementUI::CListElementUI() { SetAcceptsMouse(true); }

void* CListElementUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"ListItem") == 0 || name.CompareNoCase(u"ListElement") == 0) return this;
  return CContainerUI::GetInterface(name);
}

// Selecting through the owner lets SelectItem clear the previous item, update curSel_ and set this
// item's flag itself. Deselecting, selecting the current item or having no owner only sets the
// flag here. A false from the owner is passed back.
bool CListElementUI::Select(bool bSelect, bool bTriggerEvent) {
  if (bSelect && owner_ && owner_->GetCurSel() != index_) return owner_->SelectItem(index_, false, bTriggerEvent);
  SetSelectedState(bSelect);
  return true;
}

// The item-click notification goes out before selection; the guard skips the owner call if a
// handler destroyed the item. This selection takes focus and sends a notification.
bool CListElementUI::Activate() {
  if (!CControlUI::Activate()) return false;
  QPointer<CListElementUI> self(this);
  if (CPaintManagerUI* pm = GetManager()) pm->SendNotify(this, DUI_MSGTYPE_ITEMCLICK);
  if (self && owner_) owner_->SelectItem(index_, true);
  return true;
}

// A true value goes through the owner, with no focus or notification, so only one item stays
// selected. Without an owner only the flag is set, and CListUI::AddAt later adopts such an item as
// curSel_ if nothing is selected.
void CListElementUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  if (name.CompareNoCase(u"selected") == 0) {
    const bool on = uicore::ParseBool(ToQ(value));
    if (owner_ && on)
      owner_->SelectItem(index_, false, false);
    else
      SetSelectedState(on);
    return;
  }
  CContainerUI::SetAttribute(name, value);
}

void CListElementUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_CLICK) {
    Activate();
  } else if (event.Type == UIEVENT_DBLCLICK) {
    if (CPaintManagerUI* pm = GetManager()) pm->SendNotify(this, DUI_MSGTYPE_ITEMDBCLICK);
  }
}

// Without a fixed height a row is one line of the effective font plus 8 pixels; the list's font is
// used only when the item's font id is negative.
QSize CListElementUI::EstimateSize(QSize available) const {
  int h = FixedHeight();
  if (h <= 0) {
    const TListInfoUI* info = owner_ ? owner_->GetListInfo() : nullptr;
    CPaintManagerUI* pm = GetManager();
    int font = info && FontId() < 0 ? info->nFont : FontId();
    QFont f = pm ? pm->Fonts().Get(font) : TextFont();
    h = QFontMetrics(f).height() + 8;
  }
  return QSize(0, h);
}

// The list colour is picked in the order selected, hot, then plain, skipping zeros. It is painted
// over the control's own background only when the item has no own colour for its current selected
// or hot state.
void CListElementUI::PaintBkColor(HDC hDC) {
  const TListInfoUI* info = owner_ ? owner_->GetListInfo() : nullptr;
  DWORD c = 0;
  if (info) {
    if (IsSelectedState() && info->dwSelectedBkColor) c = info->dwSelectedBkColor;
    else if (IsHot() && info->dwHotBkColor) c = info->dwHotBkColor;
    else if (info->dwBkColor) c = info->dwBkColor;
  }
  CorePaintBkColor(hDC);
  if (c && !(IsSelectedState() && Color(uicore::ColorSlot::SelectedBk).isValid()) &&
      !(IsHot() && Color(uicore::ColorSlot::HotBk).isValid()))
    uicore::FillRect(*hDC->painter, rect(), DwordToColor(c));
}

// List colours are tried in the order disabled, selected, hot, then plain, with zero meaning
// unset. Example: a selected, hot item with both item colours set takes itemselectedtextcolor.
void CListElementUI::PaintText(HDC hDC) {
  QString text = Text();
  if (text.isEmpty()) return;
  const TListInfoUI* info = owner_ ? owner_->GetListInfo() : nullptr;
  QColor color;
  if (info) {
    if (!IsEnabled() && info->dwDisabledTextColor) color = DwordToColor(info->dwDisabledTextColor);
    else if (IsSelectedState() && info->dwSelectedTextColor) color = DwordToColor(info->dwSelectedTextColor);
    else if (IsHot() && info->dwHotTextColor) color = DwordToColor(info->dwHotTextColor);
    else if (info->dwTextColor) color = DwordToColor(info->dwTextColor);
  }
  // A text colour set on the item wins over the list's, and CurrentTextColor is also the fallback
  // when the list gives none.
  if (Color(uicore::ColorSlot::Text).isValid()) color = CurrentTextColor();
  if (!color.isValid()) color = CurrentTextColor();
  CPaintManagerUI* pm = GetManager();
  int font = (FontId() < 0 && info) ? info->nFont : FontId();
  QFont f = pm ? pm->Fonts().Get(font) : TextFont();
  uicore::Edges pad = TextPadding();
  // An item whose own padding is all zero takes the list's padding instead.
  if (pad == uicore::Edges{} && info) pad = {info->rcTextPadding.left, info->rcTextPadding.top, info->rcTextPadding.right, info->rcTextPadding.bottom};
  // With an owner, alignment and ellipsis come only from the list's flags, not the item's own text
  // style.
  uicore::TextStyle st = info ? TextStyleFromFlags(info->uTextStyle) : uicore::Element::GetTextStyle();
  QRect r = rect().adjusted(pad.left, pad.top, -pad.right, -pad.bottom);
  uicore::DrawText(*hDC->painter, r, text, f, color, st);
}

void* CListLabelElementUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"ListLabelElement") == 0) return this;
  return CListElementUI::GetInterface(name);
}

CListContainerElementUI::CListContainerElementUI() { SetKind(uicore::LayoutKind::Horizontal); }

void* CListContainerElementUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"ListContainerElement") == 0) return this;
  return CListElementUI::GetInterface(name);
}

// With no header columns or no children the normal horizontal layout is used. Child i goes into
// column i, and children past the last column are hidden. Example: column (40,120), padding 4 each
// side and an estimated width of 100 give a width of min(100, 72) = 72 at x 44.
void CListContainerElementUI::Arrange() {
  auto columns = owner_ ? owner_->GetColumns() : std::vector<std::pair<int, int>>();
  if (columns.empty() || Count() == 0) {
    CListElementUI::Arrange();
    return;
  }
  // Children sit in the header's columns, one per column.
  layoutDirty_ = false;
  for (int i = 0; i < Count(); ++i) {
    uicore::Element* child = ItemAt(i);
    if (!child->IsVisibleFlag() || i >= static_cast<int>(columns.size())) {
      child->hide();
      continue;
    }
    const auto& pad = child->Padding();
    const auto [left, right] = columns[static_cast<size_t>(i)];
    // A non-positive estimate fills the column's width, or the row's height less the vertical
    // padding.
    QSize est = child->EstimateSize(size());
    int w = est.width() > 0 ? std::min(est.width(), right - left - pad.left - pad.right) : right - left - pad.left - pad.right;
    int h = est.height() > 0 ? est.height() : height() - pad.top - pad.bottom;
    QRect r(left + pad.left, pad.top, std::max(0, w), std::max(0, h));
    if (child->geometry() != r) child->setGeometry(r);
    child->show();
    child->Arrange();
  }
}

CListHeaderItemUI::CListHeaderItemUI() { MutableTextStyle().halign = uicore::HAlign::Center; }

void* CListHeaderItemUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"ListHeaderItem") == 0) return this;
  return CLabelUI::GetInterface(name);
}

void* CListHeaderUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"ListHeader") == 0) return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

// The layout's own height wins; otherwise the tallest header item is used, and when every item
// reports zero, one font line plus 8 pixels.
QSize CListHeaderUI::EstimateSize(QSize available) const {
  QSize s = CHorizontalLayoutUI::EstimateSize(available);
  if (s.height() > 0) return s;
  int h = 0;
  for (uicore::Element* item : Items()) h = std::max(h, item->EstimateSize(available).height());
  s.setHeight(h > 0 ? h : QFontMetrics(TextFont()).height() + 8);
  return s;
}

// The header is always child 0 and the body child 1; items go into the body. The header starts
// hidden because it holds no items yet.
CListUI::CListUI() : header_(new CListHeaderUI), body_(new CListBodyUI) {
  CVerticalLayoutUI::AddAt(header_, 0);
  CVerticalLayoutUI::AddAt(body_, 1);
  UpdateHeaderVisibility();
}

void* CListUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"List") == 0) return this;
  // "IList" returns the owner interface pointer, whose address may differ from this, so callers
  // must use the pointer returned.
  if (name.CompareNoCase(u"IList") == 0) return static_cast<IListOwnerUI*>(this);
  return CVerticalLayoutUI::GetInterface(name);
}

// The header shows only when it has at least one item and the "header" attribute did not hide it.
void CListUI::UpdateHeaderVisibility() { header_->SetVisible(!headerHidden_ && header_->GetCount() > 0); }

CControlUI* CListUI::GetItemAt(int index) const { return body_->GetItemAt(index); }
int CListUI::GetItemIndex(CControlUI* control) const { return body_->GetItemIndex(control); }

// A move can change the indexes of many rows, so the whole body is renumbered from 0.
bool CListUI::SetItemIndex(CControlUI* control, int index) {
  if (!body_->SetItemIndex(control, index)) return false;
  Reindex(0);
  return true;
}

int CListUI::GetCount() const { return body_->GetCount(); }
bool CListUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

// Only a CListHeaderUI replaces the header; any other control goes into the body.
bool CListUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  if (auto* header = qobject_cast<CListHeaderUI*>(control)) {
    // A header from a layout takes the place of the built-in one.
    CVerticalLayoutUI::Remove(header_);
    header_ = header;
    CVerticalLayoutUI::AddAt(header_, 0);
    UpdateHeaderVisibility();
    return true;
  }
  // Example: with 5 rows, -3 becomes 0 and 99 becomes 5.
  const int at = std::clamp(index, 0, body_->GetCount());
  if (!body_->AddAt(control, at)) return false;
  auto* item = qobject_cast<CListElementUI*>(control);
  if (item) item->SetOwner(this);
  // Keeps curSel_ on the same item: inserting at 2 while row 3 is selected makes curSel_ 4. Rows
  // are then renumbered from the insertion point.
  if (curSel_ >= at) ++curSel_;
  Reindex(at);
  if (item && item->IsSelectedState() && curSel_ < 0) curSel_ = at;
  return true;
}

// Removing the selected row clears the selection; removing one before it shifts curSel_ down by
// one. A kept item loses its owner so it no longer selects through this list.
bool CListUI::Remove(CControlUI* control, bool bDoNotDestroy) {
  const int index = body_->GetItemIndex(control);
  if (index < 0) return false;
  if (index == curSel_) curSel_ = -1;
  else if (index < curSel_) --curSel_;
  if (auto* item = qobject_cast<CListElementUI*>(control); item && bDoNotDestroy) item->SetOwner(nullptr);
  body_->Remove(control, bDoNotDestroy);
  Reindex(index);
  return true;
}

// An index out of range gives a null control, so Remove returns false; an index of a row not yet
// made makes it first.
bool CListUI::RemoveAt(int index, bool bDoNotDestroy) { return Remove(GetItemAt(index), bDoNotDestroy); }

// Only body rows are removed; the header stays.
void CListUI::RemoveAll() {
  curSel_ = -1;
  body_->RemoveAll();
}

// Controls that are not list items, and rows not yet made, get no index.
void CListUI::Reindex(int from) {
  const auto& items = body_->Rows();
  for (size_t i = static_cast<size_t>(std::max(0, from)); i < items.size(); ++i)
    if (auto* item = qobject_cast<CListElementUI*>(items[i])) item->SetIndex(static_cast<int>(i));
}

// The old item is cleared before the new index is checked, so an index out of range, including -1,
// leaves nothing selected and returns false. The notification carries the new and old index.
bool CListUI::SelectItem(int iIndex, bool bTakeFocus, bool bTriggerEvent) {
  if (iIndex == curSel_) return true;
  const int old = curSel_;
  if (CControlUI* prev = GetItemAt(old))
    if (auto* item = static_cast<CListElementUI*>(prev->GetInterface(u"ListItem"))) item->SetSelectedState(false);
  if (iIndex < 0 || iIndex >= GetCount()) {
    curSel_ = -1;
    return false;
  }
  CControlUI* next = GetItemAt(iIndex);
  auto* item = next ? static_cast<CListElementUI*>(next->GetInterface(u"ListItem")) : nullptr;
  if (!item || !item->IsVisible() || !item->IsEnabled()) return false;
  curSel_ = iIndex;
  item->SetSelectedState(true);
  EnsureVisible(iIndex);
  if (bTakeFocus) item->SetFocus();
  if (bTriggerEvent)
    if (CPaintManagerUI* pm = GetManager()) pm->SendNotify(this, DUI_MSGTYPE_ITEMSELECT, iIndex, old);
  return true;
}

void CListUI::EnsureVisible(int index) { body_->EnsureVisible(index); }

// Each column is a header-relative pixel range with an exclusive right end: an item at x 0 with
// width 80 gives (0, 80). A hidden header gives no columns, so container items fall back to the
// normal layout.
std::vector<std::pair<int, int>> CListUI::GetColumns() const {
  std::vector<std::pair<int, int>> cols;
  if (!header_->IsVisible()) return cols;
  for (int i = 0; i < header_->GetCount(); ++i) {
    CControlUI* item = header_->GetItemAt(i);
    if (!item || !item->IsVisible()) continue;
    QRect g = item->geometry();
    cols.emplace_back(g.left(), g.right() + 1);
  }
  return cols;
}

void CListUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  // The name is lower-cased once, so SetListInfoAttribute and the checks below ignore case; the
  // body gets the original name because it holds the scroll bars that move the rows.
  const QString n = ToQ(name).toLower();
  const QString v = ToQ(value);
  if (SetListInfoAttribute(info_, n, v)) {
    update();
  } else if (n == "header") {
    // Only "hidden" hides the header; any other value shows it again if it has items.
    headerHidden_ = v.compare("hidden", Qt::CaseInsensitive) == 0;
    UpdateHeaderVisibility();
  } else if (n == "headerbkimage") {
    header_->SetBkImage(value);
  } else if (n == "vscrollbar" || n == "hscrollbar" || n == "vscrollbarstyle" || n == "hscrollbarstyle" ||
             n == "scrollstepsize") {
    body_->SetAttribute(name, value);
  } else {
    CVerticalLayoutUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
