#include <algorithm>

#include "duilib/list.h"
#include "duilib/paint_manager.h"

namespace DuiLib {

CListBodyUI::CListBodyUI() : waiting_(new uicore::Element(this)) { waiting_->hide(); }

CControlUI* CListBodyUI::GetItemAt(int index) const {
  return index >= 0 && index < GetCount() ? rows_[static_cast<size_t>(index)] : nullptr;
}

int CListBodyUI::GetItemIndex(CControlUI* control) const {
  // List rows know their place; anything else is looked for.
  if (auto* item = qobject_cast<CListElementUI*>(control)) {
    const int hint = item->GetIndex();
    if (hint >= 0 && hint < GetCount() && rows_[static_cast<size_t>(hint)] == control) return hint;
  }
  auto it = std::find(rows_.begin(), rows_.end(), control);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

bool CListBodyUI::SetItemIndex(CControlUI* control, int index) {
  const int from = GetItemIndex(control);
  if (from < 0 || index < 0 || index >= GetCount()) return false;
  rows_.erase(rows_.begin() + from);
  rows_.insert(rows_.begin() + index, control);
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
  control->setParent(waiting_);
  if (CPaintManagerUI* pm = GetManager()) control->SetManager(pm, this, true);
  NeedLayout();
  return true;
}

bool CListBodyUI::Remove(CControlUI* control, bool bDoNotDestroy) {
  const int index = GetItemIndex(control);
  if (index < 0) return false;
  rows_.erase(rows_.begin() + index);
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
  for (CControlUI* row : old) {
    if (row->parentWidget() != this) continue;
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
    if (row->parentWidget() != this) row->SetManager(manager, this, init);
}

void CListBodyUI::ShowRow(CControlUI* row) { uicore::Container::AddAt(row, Count()); }

void CListBodyUI::HideRow(CControlUI* row) {
  uicore::Container::Detach(row);
  row->setParent(waiting_);
}

void CListBodyUI::Arrange() {
  layoutDirty_ = false;
  std::vector<uicore::LayoutItem> infos;
  infos.reserve(rows_.size());
  const QSize avail = size();
  for (CControlUI* row : rows_) {
    uicore::LayoutItem li = row->LayoutInfo();
    const QSize est = row->EstimateSize(avail);
    li.width = est.width();
    li.height = est.height();
    li.visible = row->IsVisibleFlag();
    infos.push_back(li);
  }
  uicore::LayoutParams params;
  params.kind = uicore::LayoutKind::Vertical;
  params.inset = Inset();
  params.childPadding = ChildPadding();
  params.scroll = ScrollPos();
  uicore::ScrollBar* vbar = VerticalScrollBar();
  uicore::ScrollBar* hbar = HorizontalScrollBar();
  auto run = [&](bool withV, bool withH) {
    uicore::LayoutParams p = params;
    p.vScrollBarWidth = withV && vbar ? vbar->Thickness() : 0;
    p.hScrollBarHeight = withH && hbar ? hbar->Thickness() : 0;
    return uicore::ComputeLayout(rect(), infos, p);
  };
  // Lay out once without bars to learn whether they are needed.
  uicore::LayoutResult res = run(false, false);
  const bool needV = vbar && res.content.height() > res.client.height();
  const bool needH = hbar && res.content.width() > res.client.width();
  if (needV || needH) res = run(needV, needH);
  const int maxY = needV ? std::max(0, res.content.height() - res.client.height()) : 0;
  const int maxX = needH ? std::max(0, res.content.width() - res.client.width()) : 0;
  if (vbar) {
    vbar->SetRange(maxY);
    vbar->SetPage(std::max(1, res.client.height()));
  }
  if (hbar) {
    hbar->SetRange(maxX);
    hbar->SetPage(std::max(1, res.client.width()));
  }
  const QPoint clamped(std::min(params.scroll.x(), maxX), std::min(params.scroll.y(), maxY));
  if (clamped != params.scroll) {
    // Moving the position lays the rows out again there.
    uicore::Container::SetScrollPos(clamped);
    if (ScrollPos() != params.scroll) return;
  }
  const QRect client = res.client;
  if (vbar) {
    vbar->SetPos(params.scroll.y());
    vbar->setVisible(needV);
    if (needV) {
      vbar->setGeometry(client.right() + 1, client.top(), vbar->Thickness(), client.height());
      vbar->raise();
    }
  }
  if (hbar) {
    hbar->SetPos(params.scroll.x());
    hbar->setVisible(needH);
    if (needH) {
      hbar->setGeometry(client.left(), client.bottom() + 1, client.width(), hbar->Thickness());
      hbar->raise();
    }
  }
  rowRects_.resize(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    CControlUI* row = rows_[i];
    const QRect& r = res.rects[i];
    rowRects_[i] = r.translated(params.scroll);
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
  layoutDirty_ = false;
}

void CListBodyUI::EnsureVisible(int index) {
  if (!VerticalScrollBar() || index < 0 || index >= GetCount()) return;
  if (IsLayoutDirty() || rowRects_.size() != rows_.size()) Arrange();
  const QRect r = rowRects_[static_cast<size_t>(index)].translated(-ScrollPos());
  const uicore::Edges& inset = Inset();
  const QRect view = rect().adjusted(inset.left, inset.top, -inset.right, -inset.bottom);
  QPoint pos = ScrollPos();
  if (r.top() < view.top())
    pos.ry() -= view.top() - r.top();
  else if (r.bottom() > view.bottom())
    pos.ry() += r.bottom() - view.bottom();
  uicore::Container::SetScrollPos(pos);
}

}  // namespace DuiLib
