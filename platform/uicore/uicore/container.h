// Container: an element that holds an ordered list of child elements and
// lays them out with one of the layout kinds (overlay, vertical, horizontal,
// tab, tile), with optional scroll bars and mouse-wheel scrolling.
#pragma once

#include <vector>

#include "uicore/element.h"
#include "uicore/scroll_bar.h"

namespace uicore {

class Container : public Element {
  Q_OBJECT

 public:
  explicit Container(LayoutKind kind = LayoutKind::Overlay, QWidget* parent = nullptr);
  ~Container() override;

  LayoutKind Kind() const { return params_.kind; }
  void SetKind(LayoutKind kind) { params_.kind = kind; NeedLayout(); }
  void SetInset(const Edges& e) { params_.inset = e; NeedLayout(); }
  const Edges& Inset() const { return params_.inset; }
  void SetChildPadding(int p) { params_.childPadding = p; NeedLayout(); }
  int ChildPadding() const { return params_.childPadding; }
  void SetChildAlign(HAlign a) { params_.childAlign = a; NeedLayout(); }
  void SetChildVAlign(VAlign a) { params_.childVAlign = a; NeedLayout(); }
  void SetColumns(int c) { params_.columns = c; NeedLayout(); }
  void SetItemSize(QSize s) { params_.itemSize = s; NeedLayout(); }

  // Children. Add takes ownership; Remove deletes the child.
  bool Add(Element* child);
  bool AddAt(Element* child, int index);
  bool Remove(Element* child);
  bool RemoveAt(int index);
  void RemoveAll();
  // Takes the child out without deleting it.
  bool Detach(Element* child);
  int Count() const { return static_cast<int>(items_.size()); }
  Element* ItemAt(int index) const;
  int IndexOf(const Element* child) const;
  bool SetItemIndex(Element* child, int index);
  const std::vector<Element*>& Items() const { return items_; }

  // Tab pages.
  bool SelectItem(int index);
  int CurSel() const { return params_.selected; }

  // Scrolling.
  void EnableScrollBar(bool vertical, bool horizontal);
  ScrollBar* VerticalScrollBar() const { return vbar_; }
  ScrollBar* HorizontalScrollBar() const { return hbar_; }
  QPoint ScrollPos() const { return params_.scroll; }
  void SetScrollPos(QPoint pos);
  QSize ContentSize() const { return content_; }
  // Scrolls so that the child is fully in view.
  void EnsureVisible(Element* child);

  void Arrange() override;

 protected:
  // Kits give new scroll bars their skin (default styles).
  virtual void OnScrollBarCreated(ScrollBar* bar) {}
  virtual void OnItemRemoved(Element* child) {}
  // Lays `elements` out: fits the scroll bars to what they need and keeps
  // the scroll position within the content. The places follow `elements`.
  LayoutResult LayOut(const std::vector<Element*>& elements);
  // The same for items that need not be elements yet (rows made on demand).
  LayoutResult LayOut(const std::vector<LayoutItem>& infos);
  // What a child asks of the layout: its layout inputs with its estimated size.
  LayoutItem LayoutInputOf(const Element* child) const;
  // Scrolls so that `r` (where it is now) is fully in view.
  void ScrollIntoView(const QRect& r);
  void wheelEvent(QWheelEvent* e) override;

 private:
  void Attach(Element* child);
  friend class Element;
  std::vector<Element*> items_;
  LayoutParams params_;
  ScrollBar* vbar_ = nullptr;
  ScrollBar* hbar_ = nullptr;
  QSize content_;
  bool dying_ = false;
};

}  // namespace uicore
