/*
 * Element that holds an ordered list of child elements and lays them out through ComputeLayout,
 * with optional vertical and horizontal scroll bars; in Tab kind only the selected child shows.
 * Changes to the list, the selection or the bars mark the layout dirty through NeedLayout. Arrange
 * later computes the rectangles, places and shows or hides each child, and recurses into children
 * whose size changed or whose own layout is dirty. The scroll offset lives in params_.scroll and
 * is limited by the bars in SetScrollPos and LayOut.
 */
#include "uicore/container.h"

#include <QWheelEvent>
#include <algorithm>

namespace uicore {

Container::Container(LayoutKind kind, QWidget* parent) : Element(parent) { params_.kind = kind; }

// Clearing items_ drops only the pointers; the child widgets themselves are deleted through Qt
// parent ownership when the QWidget base is destroyed.
Container::~Container() {
  dying_ = true;
  items_.clear();
}

// Reparents the child if needed and then applies its own visibility flag, since Qt hides a widget
// whose parent changes. The bars are raised so they stay above every child.
void Container::Attach(Element* child) {
  if (child->parentWidget() != this) child->setParent(this);
  child->setVisible(child->IsVisibleFlag());
  if (vbar_) vbar_->raise();
  if (hbar_) hbar_->raise();
}

bool Container::Add(Element* child) { return AddAt(child, Count()); }

bool Container::AddAt(Element* child, int index) {
  // Rejects null, this container itself, and children already listed. A child taken from another
  // Container is only detached there, not deleted. An out-of-range index is clamped, so with 3
  // items index 9 inserts at 3; this is how Add appends.
  if (!child || child == this || IndexOf(child) >= 0) return false;
  if (auto* old = qobject_cast<Container*>(child->parentWidget())) old->Detach(child);
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, child);
  Attach(child);
  // In Tab kind, reapplying the selection hides the new child unless it sits at the selected
  // index.
  if (params_.kind == LayoutKind::Tab) SelectItem(params_.selected);
  NeedLayout();
  return true;
}

bool Container::Detach(Element* child) {
  auto it = std::find(items_.begin(), items_.end(), child);
  if (it == items_.end()) return false;
  items_.erase(it);
  NeedLayout();
  return true;
}

// OnItemRemoved runs before the child is hidden, and the child is deleted later, so it can still
// be referenced during the current event. Detach alone leaves the child alive and parented here.
bool Container::Remove(Element* child) {
  if (!Detach(child)) return false;
  OnItemRemoved(child);
  child->hide();
  child->deleteLater();
  return true;
}

bool Container::RemoveAt(int index) { return Remove(ItemAt(index)); }

// Swapping into a local list first means items_ is already empty while OnItemRemoved runs for each
// child. The scroll offset is reset because no content is left.
void Container::RemoveAll() {
  std::vector<Element*> old;
  old.swap(items_);
  for (Element* child : old) {
    OnItemRemoved(child);
    child->hide();
    child->deleteLater();
  }
  params_.scroll = {};
  NeedLayout();
}

Element* Container::ItemAt(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

int Container::IndexOf(const Element* child) const {
  auto it = std::find(items_.begin(), items_.end(), child);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// The index is the final position after removal, so moving a from 0 to 2 in [a, b, c] gives [b, c,
// a]. The child must already be listed.
bool Container::SetItemIndex(Element* child, int index) {
  int from = IndexOf(child);
  if (from < 0 || index < 0 || index >= Count()) return false;
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + index, child);
  NeedLayout();
  return true;
}

bool Container::SelectItem(int index) {
  // Index 0 passes even with no children (max(1, Count())), so a Tab container can hold selection
  // 0 before its first child arrives.
  if (index < 0 || index >= std::max(1, Count())) return false;
  params_.selected = index;
  if (params_.kind == LayoutKind::Tab)
    for (int i = 0; i < Count(); ++i) items_[static_cast<size_t>(i)]->setVisible(i == index);
  NeedLayout();
  return true;
}

// Creates or deletes each bar to match the flags. A new bar scrolls its own axis through
// SetScrollPos and keeps the other axis's offset.
void Container::EnableScrollBar(bool vertical, bool horizontal) {
  if (vertical && !vbar_) {
    vbar_ = new ScrollBar(Qt::Vertical, this);
    vbar_->onScroll = [this](int pos) { SetScrollPos(QPoint(params_.scroll.x(), pos)); };
    OnScrollBarCreated(vbar_);
  } else if (!vertical && vbar_) {
    delete vbar_;
    vbar_ = nullptr;
  }
  if (horizontal && !hbar_) {
    hbar_ = new ScrollBar(Qt::Horizontal, this);
    hbar_->onScroll = [this](int pos) { SetScrollPos(QPoint(pos, params_.scroll.y())); };
    OnScrollBarCreated(hbar_);
  } else if (!horizontal && hbar_) {
    delete hbar_;
    hbar_ = nullptr;
  }
  NeedLayout();
}

// Each axis goes through its bar's SetPos and is read back from Pos, so the bar's limits decide
// the final value; an axis without a bar is zeroed. Only a real change rearranges and repaints.
void Container::SetScrollPos(QPoint pos) {
  if (vbar_) {
    vbar_->SetPos(pos.y());
    pos.setY(vbar_->Pos());
  } else {
    pos.setY(0);
  }
  if (hbar_) {
    hbar_->SetPos(pos.x());
    pos.setX(hbar_->Pos());
  } else {
    pos.setX(0);
  }
  if (pos == params_.scroll) return;
  params_.scroll = pos;
  Arrange();
  update();
}

void Container::EnsureVisible(Element* child) {
  if (!vbar_ || IndexOf(child) < 0) return;
  ScrollIntoView(child->geometry());
}

// Scrolls vertically only, by the least amount that brings r inside the inset view. For example,
// with the view bottom at 300 and r.bottom at 340, the offset grows by 40.
void Container::ScrollIntoView(const QRect& r) {
  const QRect view = rect().adjusted(params_.inset.left, params_.inset.top, -params_.inset.right, -params_.inset.bottom);
  QPoint pos = params_.scroll;
  if (r.top() < view.top())
    pos.ry() -= view.top() - r.top();
  else if (r.bottom() > view.bottom())
    pos.ry() += r.bottom() - view.bottom();
  SetScrollPos(pos);
}

// Takes the child's layout info but overrides width and height with its estimate against this
// container's current size, and visibility with its flag.
LayoutItem Container::LayoutInputOf(const Element* child) const {
  LayoutItem li = child->LayoutInfo();
  const QSize est = child->EstimateSize(size());
  li.width = est.width();
  li.height = est.height();
  li.visible = child->IsVisibleFlag();
  return li;
}

LayoutResult Container::LayOut(const std::vector<Element*>& elements) {
  std::vector<LayoutItem> infos;
  infos.reserve(elements.size());
  for (Element* child : elements) infos.push_back(LayoutInputOf(child));
  return LayOut(infos);
}

// Runs ComputeLayout up to three times. The first pass has no bars and shows whether the content
// overflows. The second reserves bar thickness for the overflowing axes. The third runs only if
// the old scroll offset exceeded the new maximum.
LayoutResult Container::LayOut(const std::vector<LayoutItem>& infos) {
  auto run = [&](bool withV, bool withH) {
    LayoutParams prm = params_;
    prm.vScrollBarWidth = withV && vbar_ ? vbar_->Thickness() : 0;
    prm.hScrollBarHeight = withH && hbar_ ? hbar_->Thickness() : 0;
    return ComputeLayout(rect(), infos, prm);
  };
  // Lay out once without bars to learn whether they are needed.
  LayoutResult res = run(false, false);
  bool needV = vbar_ && res.content.height() > res.client.height();
  bool needH = hbar_ && res.content.width() > res.client.width();
  if (needV || needH) {
    LayoutResult full = run(needV, needH);
    // The maximum offset is content minus client size. Content 900 high in a client 300 high
    // allows 0..600, so a leftover offset of 700 is pulled back to 600.
    const int maxY = needV ? std::max(0, full.content.height() - full.client.height()) : 0;
    const int maxX = needH ? std::max(0, full.content.width() - full.client.width()) : 0;
    QPoint clamped(std::min(params_.scroll.x(), maxX), std::min(params_.scroll.y(), maxY));
    if (clamped != params_.scroll) {
      params_.scroll = clamped;
      full = run(needV, needH);
    }
    res = full;
    if (vbar_) {
      vbar_->SetRange(maxY);
      vbar_->SetPage(std::max(1, res.client.height()));
      vbar_->SetPos(params_.scroll.y());
    }
    if (hbar_) {
      hbar_->SetRange(maxX);
      hbar_->SetPage(std::max(1, res.client.width()));
      hbar_->SetPos(params_.scroll.x());
    }
  } else if (params_.scroll != QPoint()) {
    params_.scroll = QPoint();
    res = run(false, false);
  }
  content_ = res.content;
  // Bars sit just outside the client rectangle, to its right or below it, in the space the layout
  // reserved.
  if (vbar_) {
    vbar_->setVisible(needV);
    if (needV) {
      const QRect c = res.client;
      vbar_->setGeometry(c.right() + 1, c.top(), vbar_->Thickness(), c.height());
      vbar_->raise();
    }
  }
  if (hbar_) {
    hbar_->setVisible(needH);
    if (needH) {
      const QRect c = res.client;
      hbar_->setGeometry(c.left(), c.bottom() + 1, c.width(), hbar_->Thickness());
      hbar_->raise();
    }
  }
  return res;
}

void Container::Arrange() {
  // The dirty flag is cleared first, and res.rects is read one entry per child in items_ order.
  layoutDirty_ = false;
  const LayoutResult res = LayOut(items_);
  for (size_t i = 0; i < items_.size(); ++i) {
    Element* child = items_[i];
    const QRect& r = res.rects[i];
    // A child shows only when its flag is set, it is the selected page in Tab kind, and it
    // received a non-empty rectangle.
    const bool shown = child->IsVisibleFlag() && (params_.kind != LayoutKind::Tab || static_cast<int>(i) == params_.selected);
    if (shown && !r.isEmpty()) {
      // A child that only moves keeps its inner layout.
      const bool resized = child->size() != r.size();
      if (child->geometry() != r) child->setGeometry(r);
      if (child->isHidden()) child->show();
      if (resized || child->IsLayoutDirty()) child->Arrange();
    } else if (!child->isHidden()) {
      child->hide();
    }
  }
}

// Each wheel notch of 120 units scrolls by the bar's line size, and the vertical bar takes
// precedence. Horizontal scrolling also reads the vertical wheel delta. Deltas under 120 give zero
// steps. Without a visible bar the event is ignored and passes to the parent.
void Container::wheelEvent(QWheelEvent* e) {
  if (vbar_ && vbar_->isVisible()) {
    const int steps = e->angleDelta().y() / 120;
    SetScrollPos(QPoint(params_.scroll.x(), params_.scroll.y() - steps * vbar_->LineSize()));
    e->accept();
    return;
  }
  if (hbar_ && hbar_->isVisible()) {
    const int steps = e->angleDelta().y() / 120;
    SetScrollPos(QPoint(params_.scroll.x() - steps * hbar_->LineSize(), params_.scroll.y()));
    e->accept();
    return;
  }
  e->ignore();
}

}  // namespace uicore
