/*
 * Adapts the uicore::Container layout element to the DuiLib container API. Each class sets a
 * layout kind in its constructor and answers its own interface name before deferring to its base.
 * CContainerUI converts RECT and SIZE values to and from uicore edges and points, and hands the
 * paint manager to children as they are added. It reads container attributes and passes unknown
 * ones on to CControlUI::SetAttribute. Scroll bars get their line size and default attribute list
 * in OnScrollBarCreated, while tab and tile layouts add selection and grid attributes on top.
 */
#include "duilib/containers.h"

#include "duilib/paint_manager.h"
#include "uicore/qtext.h"

namespace DuiLib {

using uicore::ToQ;

// Plain containers use the overlay kind; each subclass constructor below runs after this one and
// replaces it with its own kind.
CContainerUI::CContainerUI() { SetKind(uicore::LayoutKind::Overlay); }

// Matching ignores case, so "container" and "ICONTAINER" both return this; any other name falls
// through to CControlUI, which answers only "Control" and otherwise returns null.
void* CContainerUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"Container") == 0 || name.CompareNoCase(u"IContainer") == 0) return this;
  return CControlUI::GetInterface(name);
}

// qobject_cast yields null when the item at that index is not a CControlUI, so callers must check
// the result.
CControlUI* CContainerUI::GetItemAt(int index) const { return qobject_cast<CControlUI*>(ItemAt(index)); }
int CContainerUI::GetItemIndex(CControlUI* control) const { return IndexOf(control); }
bool CContainerUI::SetItemIndex(CControlUI* control, int index) { return uicore::Container::SetItemIndex(control, index); }
int CContainerUI::GetCount() const { return Count(); }

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, Count()); }

// Returns false for a null control or when the base insert fails. The manager is pushed down only
// after the control is in the tree, and only if this container already has one; otherwise the
// child receives it later, when SetManager on this container recurses into its items.
bool CContainerUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  if (!uicore::Container::AddAt(control, index)) return false;
  if (CPaintManagerUI* pm = GetManager()) control->SetManager(pm, this, true);
  return true;
}

bool CContainerUI::Remove(CControlUI* control, bool bDoNotDestroy) {
  if (!control) return false;
  // With bDoNotDestroy the control is only detached and hidden, so the caller keeps it and may
  // re-add it; otherwise removal is left to uicore::Container::Remove.
  if (bDoNotDestroy) {
    if (!Detach(control)) return false;
    control->hide();
    return true;
  }
  return uicore::Container::Remove(control);
}

// An index with no CControlUI gives a null control, which makes Remove return false.
bool CContainerUI::RemoveAt(int index, bool bDoNotDestroy) { return Remove(GetItemAt(index), bDoNotDestroy); }
void CContainerUI::RemoveAll() { uicore::Container::RemoveAll(); }

RECT CContainerUI::GetInset() const {
  const auto& e = Inset();
  return RECT{e.left, e.top, e.right, e.bottom};
}

void CContainerUI::SetInset(RECT rc) { uicore::Container::SetInset({rc.left, rc.top, rc.right, rc.bottom}); }

void CContainerUI::EnableScrollBar(bool enableVertical, bool enableHorizontal) {
  uicore::Container::EnableScrollBar(enableVertical, enableHorizontal);
}

SIZE CContainerUI::GetScrollPos() const { return SIZE{ScrollPos().x(), ScrollPos().y()}; }

SIZE CContainerUI::GetScrollRange() const {
  SIZE s;
  // The vertical range goes to cy and the horizontal range to cx, matching GetScrollPos, where x
  // is horizontal.
  if (VerticalScrollBar()) s.cy = VerticalScrollBar()->Range();
  if (HorizontalScrollBar()) s.cx = HorizontalScrollBar()->Range();
  return s;
}

void CContainerUI::SetScrollPos(SIZE szPos) { uicore::Container::SetScrollPos(QPoint(szPos.cx, szPos.cy)); }
// Line steps move only vertically by scrollStep_ and keep the current x.
void CContainerUI::LineUp() { uicore::Container::SetScrollPos(ScrollPos() - QPoint(0, scrollStep_)); }
void CContainerUI::LineDown() { uicore::Container::SetScrollPos(ScrollPos() + QPoint(0, scrollStep_)); }
void CContainerUI::HomeUp() { uicore::Container::SetScrollPos(QPoint(ScrollPos().x(), 0)); }
// EndDown keeps x and requests y = 1 << 28 (268435456), while HomeUp requests y = 0.
void CContainerUI::EndDown() { uicore::Container::SetScrollPos(QPoint(ScrollPos().x(), 1 << 28)); }

// Names are lower-cased, but values are compared as given, so childalign="Center" does not match
// "center" and falls to Left.
void CContainerUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const QString n = ToQ(name).toLower();
  const QString v = ToQ(value);
  if (n == "inset") {
    const uicore::Edges e = uicore::ParseEdges(v);
    SetInset(RECT{e.left, e.top, e.right, e.bottom});
  } else if (n == "childpadding") {
    uicore::Container::SetChildPadding(v.toInt());
  } else if (n == "childalign") {
    // "center" gives Center, "right" gives Right, and anything else, including an empty value,
    // gives Left.
    SetChildAlign(v == "center" ? uicore::HAlign::Center : v == "right" ? uicore::HAlign::Right : uicore::HAlign::Left);
  } else if (n == "childvalign") {
    SetChildVAlign(v == "vcenter" || v == "center" ? uicore::VAlign::Center
                   : v == "bottom"                  ? uicore::VAlign::Bottom
                                                    : uicore::VAlign::Top);
  } else if (n == "vscrollbar") {
    // Each bar attribute keeps the other axis unchanged by passing whether that other bar
    // currently exists.
    uicore::Container::EnableScrollBar(uicore::ParseBool(v), HorizontalScrollBar() != nullptr);
  } else if (n == "hscrollbar") {
    uicore::Container::EnableScrollBar(VerticalScrollBar() != nullptr, uicore::ParseBool(v));
  } else if (n == "vscrollbarstyle") {
    // Styling a bar that does not exist yet enables it first, so ApplyScrollBarAttributes receives
    // a non-null bar; the raw value is passed as the attribute list.
    if (!VerticalScrollBar()) uicore::Container::EnableScrollBar(true, HorizontalScrollBar() != nullptr);
    ApplyScrollBarAttributes(VerticalScrollBar(), value);
  } else if (n == "hscrollbarstyle") {
    if (!HorizontalScrollBar()) uicore::Container::EnableScrollBar(VerticalScrollBar() != nullptr, true);
    ApplyScrollBarAttributes(HorizontalScrollBar(), value);
  } else if (n == "scrollstepsize") {
    // Clamped to at least 1, so "0", "-5" or a non-numeric value (toInt gives 0) become 1. Only an
    // existing vertical bar is updated now; bars created later take scrollStep_ in
    // OnScrollBarCreated.
    scrollStep_ = std::max(1, v.toInt());
    if (VerticalScrollBar()) VerticalScrollBar()->SetLineSize(scrollStep_);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// The default attribute list is applied after scrollStep_, so a "linesize" in it overrides the
// container's step. The window's own defaults are used when there is a manager, and the shared
// defaults otherwise.
void CContainerUI::OnScrollBarCreated(uicore::ScrollBar* bar) {
  bar->SetLineSize(scrollStep_);
  const bool vertical = bar->Orientation() == Qt::Vertical;
  CPaintManagerUI* pm = GetManager();
  CDuiString kind = vertical ? u"VScrollBar" : u"HScrollBar";
  CDuiString list = pm ? pm->GetDefaultAttributeList(kind) : CPaintManagerUI::GetSharedDefaultAttributeList(kind);
  ApplyScrollBarAttributes(bar, list);
}

// Keys are lower-cased. "width" sets thickness only on a vertical bar and "height" only on a
// horizontal one; thumb image indexes 0, 1 and 2 are normal, hot and pushed. Unknown keys are
// ignored.
void ApplyScrollBarAttributes(uicore::ScrollBar* bar, const CDuiString& list) {
  if (!bar) return;
  for (const auto& [k, v] : uicore::ParseAttrList(ToQ(list))) {
    const QString n = k.toLower();
    if ((n == "width" && bar->Orientation() == Qt::Vertical) || (n == "height" && bar->Orientation() == Qt::Horizontal))
      bar->SetThickness(v.toInt());
    else if (n == "thumbnormalimage")
      bar->SetThumbImage(0, v);
    else if (n == "thumbhotimage")
      bar->SetThumbImage(1, v);
    else if (n == "thumbpushedimage")
      bar->SetThumbImage(2, v);
    else if (n == "bknormalimage")
      bar->SetRailImage(v);
    else if (n == "linesize")
      bar->SetLineSize(v.toInt());
  }
}

CVerticalLayoutUI::CVerticalLayoutUI() { SetKind(uicore::LayoutKind::Vertical); }
void* CVerticalLayoutUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"VerticalLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

CHorizontalLayoutUI::CHorizontalLayoutUI() { SetKind(uicore::LayoutKind::Horizontal); }
void* CHorizontalLayoutUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"HorizontalLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

CTabLayoutUI::CTabLayoutUI() { SetKind(uicore::LayoutKind::Tab); }
void* CTabLayoutUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"TabLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

// An out-of-range index returns false with no change. DUI_MSGTYPE_TABSELECT is sent only when
// requested, when the selection actually changed and when a manager exists, with wParam set to the
// new index and lParam to the old one.
bool CTabLayoutUI::SelectItem(int index, bool bTriggerEvent) {
  if (index < 0 || index >= GetCount()) return false;
  const int old = CurSel();
  uicore::Container::SelectItem(index);
  if (bTriggerEvent && old != index)
    if (CPaintManagerUI* pm = GetManager()) pm->SendNotify(this, DUI_MSGTYPE_TABSELECT, index, old);
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control, bool bTriggerEvent) {
  // A control whose index fails the range check above makes this return false.
  return SelectItem(GetItemIndex(control), bTriggerEvent);
}

void CTabLayoutUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  if (name.CompareNoCase(u"selectedid") == 0) {
    // "selectedid" calls the base SelectItem directly, skipping the range check and the
    // notification.
    uicore::Container::SelectItem(ToQ(value).toInt());
    return;
  }
  CContainerUI::SetAttribute(name, value);
}

CTileLayoutUI::CTileLayoutUI() { SetKind(uicore::LayoutKind::Tile); }
void* CTileLayoutUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"TileLayout") == 0) return this;
  return CContainerUI::GetInterface(name);
}

void CTileLayoutUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  // Only columns and itemsize are handled here; every other name goes through the container
  // attributes and then the control attributes.
  if (name.CompareNoCase(u"columns") == 0) {
    SetColumns(ToQ(value).toInt());
  } else if (name.CompareNoCase(u"itemsize") == 0) {
    QSize s = uicore::ParseSize(ToQ(value));
    SetItemSize(SIZE{s.width(), s.height()});
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
