#include <algorithm>

#include "duilib/list.h"
#include "duilib/paint_manager.h"

namespace DuiLib {

CListBodyUI::CListBodyUI() : waiting_(new uicore::Element(this)) { waiting_->hide(); }

CControlUI* CListBodyUI::GetItemAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  // Making a row changes what the body holds, not what it shows.
  return const_cast<CListBodyUI*>(this)->Make(static_cast<size_t>(index));
}

bool CListBodyUI::IsMade(int index) const {
  return index >= 0 && index < GetCount() && rows_[static_cast<size_t>(index)] != nullptr;
}

CControlUI* CListBodyUI::Make(size_t index) {
  if (CControlUI* row = rows_[index]) return row;
  Deferred& slot = deferred_[index];
  if (!slot.make) return nullptr;
  RowMaker make = std::move(slot.make);
  slot.make = nullptr;
  CControlUI* row = make(static_cast<int>(index));
  if (!row) return nullptr;
  rows_[index] = row;
  row->setParent(waiting_);
  if (auto* item = qobject_cast<CListElementUI*>(row)) {
    if (auto* list = qobject_cast<CListUI*>(parentWidget())) item->SetOwner(list);
    item->SetIndex(static_cast<int>(index));
  }
  if (CPaintManagerUI* pm = GetManager()) row->SetManager(pm, this, true);
  // A row that turns out other than its room (its height, its padding, which
  // the room has none of, or shown) is laid out again: otherwise it would sit
  // in the room's place until the next layout moves it.
  const uicore::LayoutItem input = LayoutInputOf(row);
  if (input.height != slot.height || input.padding != uicore::Edges{} || input.visible != slot.visible)
    remeasure_ = true;
  if (remeasure_ && !arranging_) {
    remeasure_ = false;
    NeedLayout();
  }
  return row;
}

bool CListBodyUI::AddDeferredAt(int index, int height, RowMaker make) {
  if (!make) return false;
  index = std::clamp(index, 0, GetCount());
  rows_.insert(rows_.begin() + index, nullptr);
  deferred_.insert(deferred_.begin() + index, Deferred{std::move(make), height, true});
  NeedLayout();
  return true;
}

void CListBodyUI::SetDeferredVisible(int index, bool visible) {
  if (index < 0 || index >= GetCount() || rows_[static_cast<size_t>(index)]) return;
  Deferred& slot = deferred_[static_cast<size_t>(index)];
  if (slot.visible == visible) return;
  slot.visible = visible;
  NeedLayout();
}

int CListBodyUI::GetItemIndex(CControlUI* control) const {
  // List rows know their place; anything else is looked for.
  if (auto* item = qobject_cast<CListElementUI*>(control)) {
    const int hint = item->GetIndex();
    if (hint >= 0 && hint < GetCount() && rows_[static_cast<size_t>(hint)] == control) return hint;
  }
  if (!control) return -1;
  auto it = std::find(rows_.begin(), rows_.end(), control);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

bool CListBodyUI::SetItemIndex(CControlUI* control, int index) {
  const int from = GetItemIndex(control);
  if (from < 0 || index < 0 || index >= GetCount()) return false;
  rows_.erase(rows_.begin() + from);
  rows_.insert(rows_.begin() + index, control);
  Deferred slot = std::move(deferred_[static_cast<size_t>(from)]);
  deferred_.erase(deferred_.begin() + from);
  deferred_.insert(deferred_.begin() + index, std::move(slot));
  NeedLayout();
  return true;
}

int CListBodyUI::GetCount() const { return static_cast<int>(rows_.size()); }

bool CListBodyUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CListBodyUI::AddAt(CControlUI* control, int index) {
  if (!control || control == this || GetItemIndex(control) >= 0) return false;
  // A row of another list (shown or waiting) leaves that list first.
  QWidget* parent = control->parentWidget();
  auto* body = qobject_cast<CListBodyUI*>(parent);
  if (!body && parent) body = qobject_cast<CListBodyUI*>(parent->parentWidget());
  if (body && body->GetItemIndex(control) >= 0) {
    if (auto* list = qobject_cast<CListUI*>(body->parentWidget()))
      list->Remove(control, true);
    else
      body->Remove(control, true);
  } else if (auto* old = qobject_cast<uicore::Container*>(parent)) {
    old->Detach(control);
  }
  index = std::clamp(index, 0, GetCount());
  rows_.insert(rows_.begin() + index, control);
  deferred_.insert(deferred_.begin() + index, Deferred{});
  control->setParent(waiting_);
  if (CPaintManagerUI* pm = GetManager()) control->SetManager(pm, this, true);
  NeedLayout();
  return true;
}

bool CListBodyUI::Remove(CControlUI* control, bool bDoNotDestroy) {
  return RemoveRowAt(GetItemIndex(control), bDoNotDestroy);
}

bool CListBodyUI::RemoveRowAt(int index, bool bDoNotDestroy) {
  if (index < 0 || index >= GetCount()) return false;
  CControlUI* control = rows_[static_cast<size_t>(index)];
  rows_.erase(rows_.begin() + index);
  deferred_.erase(deferred_.begin() + index);
  if (!control) {
    NeedLayout();
    return true;
  }
  if (control->parentWidget() == waiting_) {
    // Kept rows wait beside the shown ones, out of the holder that goes
    // whole with RemoveAll.
    if (bDoNotDestroy) control->setParent(this);
  } else {
    uicore::Container::Detach(control);
  }
  control->hide();
  if (!bDoNotDestroy) control->deleteLater();
  NeedLayout();
  return true;
}

void CListBodyUI::RemoveAll() {
  std::vector<CControlUI*> old;
  old.swap(rows_);
  deferred_.clear();
  for (CControlUI* row : old) {
    if (!row || row->parentWidget() != this) continue;
    uicore::Container::Detach(row);
    row->hide();
    row->deleteLater();
  }
  // The rows never shown go with the widget that holds them, in one go.
  waiting_->deleteLater();
  waiting_ = new uicore::Element(this);
  waiting_->hide();
  rowRects_.clear();
  uicore::Container::SetScrollPos(QPoint());
  NeedLayout();
}

void CListBodyUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  CVerticalLayoutUI::SetManager(manager, parent, init);
  for (CControlUI* row : rows_)
    if (row && row->parentWidget() != this) row->SetManager(manager, this, init);
}

void CListBodyUI::ShowRow(CControlUI* row) { uicore::Container::AddAt(row, Count()); }

void CListBodyUI::HideRow(CControlUI* row) {
  uicore::Container::Detach(row);
  row->setParent(waiting_);
}

void CListBodyUI::Arrange() {
  layoutDirty_ = false;
  arranging_ = true;
  // A row made in a pass that turns out other than its room moves the rows
  // after it: lay out again at once, before anything is painted in the
  // room's place. Each further pass makes rows, so this ends.
  do {
    remeasure_ = false;
    ArrangeRows();
  } while (remeasure_);
  arranging_ = false;
  layoutDirty_ = false;
}

void CListBodyUI::ArrangeRows() {
  std::vector<uicore::LayoutItem> inputs(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]) {
      inputs[i] = LayoutInputOf(rows_[i]);
    } else {
      inputs[i].height = deferred_[i].height;
      inputs[i].visible = deferred_[i].visible;
    }
  }
  const uicore::LayoutResult res = LayOut(inputs);
  const QRect client = res.client;
  const QPoint scroll = ScrollPos();
  rowRects_.resize(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    const QRect& r = res.rects[i];
    rowRects_[i] = r.translated(scroll);
    if (!rows_[i] && (!inputs[i].visible || r.isEmpty() || !r.intersects(client))) continue;
    CControlUI* row = Make(i);
    if (!row) continue;
    const bool shown = row->parentWidget() == this;
    if (!row->IsVisibleFlag()) {
      if (shown) HideRow(row);
      continue;
    }
    if (r.isEmpty() || !r.intersects(client)) {
      // A row that scrolls away stays shown, out of sight above the body:
      // showing is what costs, and it may well scroll back.
      if (shown && row->geometry().bottom() >= 0) row->move(row->x(), -row->height() - 1);
      continue;
    }
    const bool resized = row->size() != r.size();
    if (!shown) ShowRow(row);
    if (row->geometry() != r) row->setGeometry(r);
    if (!shown || resized || row->IsLayoutDirty()) row->Arrange();
  }
}

void CListBodyUI::EnsureVisible(int index) {
  if (!VerticalScrollBar() || index < 0 || index >= GetCount()) return;
  if (IsLayoutDirty() || rowRects_.size() != rows_.size()) Arrange();
  ScrollIntoView(rowRects_[static_cast<size_t>(index)].translated(-ScrollPos()));
}

}  // namespace DuiLib
