// Layout containers: CContainerUI (children over each other), vertical,
// horizontal, tab and tile layouts, with scroll bars.
#pragma once

#include "duilib/control.h"

namespace DuiLib {

// The base of every layout below; it inherits uicore::Container through CControlUI, and the
// padding, column and item-size setters in these classes pass straight to that core container.
class CContainerUI : public CControlUI {
  Q_OBJECT

 public:
  CContainerUI();
  LPCTSTR GetClass() const override { return u"ContainerUI"; }
  void* GetInterface(const CDuiString& name) override;

  virtual CControlUI* GetItemAt(int index) const;
  virtual int GetItemIndex(CControlUI* control) const;
  virtual bool SetItemIndex(CControlUI* control, int index);
  virtual int GetCount() const;
  virtual bool Add(CControlUI* control);
  virtual bool AddAt(CControlUI* control, int index);
  // bDoNotDestroy: the control is taken out and kept for the caller.
  virtual bool Remove(CControlUI* control, bool bDoNotDestroy = false);
  virtual bool RemoveAt(int index, bool bDoNotDestroy = false);
  virtual void RemoveAll();

  virtual RECT GetInset() const;
  virtual void SetInset(RECT rc);
  int GetChildPadding() const { return ChildPadding(); }
  // The call names uicore::Container explicitly because this class's own SetChildPadding hides the
  // core one; an unqualified call would call itself again.
  void SetChildPadding(int padding) { uicore::Container::SetChildPadding(padding); }
  // With no arguments this turns on the vertical bar and leaves the horizontal one off.
  void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false);
  SIZE GetScrollPos() const;
  SIZE GetScrollRange() const;
  void SetScrollPos(SIZE szPos);
  void LineUp();
  void LineDown();
  void HomeUp();
  void EndDown();

  void SetAttribute(const CDuiString& name, const CDuiString& value) override;

 protected:
  void OnScrollBarCreated(uicore::ScrollBar* bar) override;
  // The scroll amount, 30 unless changed; it is protected, so subclasses can read and change it.
  int scrollStep_ = 30;
};

class CVerticalLayoutUI : public CContainerUI {
  Q_OBJECT

 public:
  CVerticalLayoutUI();
  LPCTSTR GetClass() const override { return u"VerticalLayoutUI"; }
  void* GetInterface(const CDuiString& name) override;
};

class CHorizontalLayoutUI : public CContainerUI {
  Q_OBJECT

 public:
  CHorizontalLayoutUI();
  LPCTSTR GetClass() const override { return u"HorizontalLayoutUI"; }
  void* GetInterface(const CDuiString& name) override;
};

class CTabLayoutUI : public CContainerUI {
  Q_OBJECT

 public:
  CTabLayoutUI();
  LPCTSTR GetClass() const override { return u"TabLayoutUI"; }
  void* GetInterface(const CDuiString& name) override;
  // The current tab is the core container's CurSel(), not a field of this class.
  int GetCurSel() const { return CurSel(); }
  // Tabs are chosen either by position or by the child control itself, and bTriggerEvent defaults
  // to true in both.
  virtual bool SelectItem(int index, bool bTriggerEvent = true);
  virtual bool SelectItem(CControlUI* control, bool bTriggerEvent = true);
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
};

class CTileLayoutUI : public CContainerUI {
  Q_OBJECT

 public:
  CTileLayoutUI();
  LPCTSTR GetClass() const override { return u"TileLayoutUI"; }
  void* GetInterface(const CDuiString& name) override;
  void SetColumns(int columns) { uicore::Container::SetColumns(columns); }
  // The SIZE's cx and cy become the QSize's width and height, so {120, 80} gives QSize(120, 80).
  // The call is qualified for the same reason as SetChildPadding.
  void SetItemSize(SIZE size) { uicore::Container::SetItemSize(QSize(size.cx, size.cy)); }
  void SetAttribute(const CDuiString& name, const CDuiString& value) override;
};

// Gives a scroll bar the attributes of a "VScrollBar"/"HScrollBar" list.
void ApplyScrollBarAttributes(uicore::ScrollBar* bar, const CDuiString& list);

}  // namespace DuiLib
