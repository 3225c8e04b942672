/*
 * Defines the label family of controls: a label drawn on one line and centred vertically, a
 * multi-line wrapping text, a clickable button, a selectable option, a checkbox and a progress
 * bar. Each GetInterface matches its own name without regard to case and otherwise defers to its
 * base, so a derived control still answers to every base name. An option joins a per-window group
 * kept by the paint manager and rejoins whenever its group name or manager changes; selecting one
 * option clears the others in its group. The progress bar paints its foreground image cut to the
 * part of the range that the value covers.
 */
#include "duilib/label.h"

#include <QPointer>

#include "duilib/paint_manager.h"
#include "duilib/render_engine.h"
#include "uicore/qtext.h"

namespace DuiLib {

using uicore::ColorSlot;
using uicore::ImageSlot;
using uicore::ToQ;

// CTextUI and CButtonUI run after this constructor and change these defaults in their own
// constructors.
CLabelUI::CLabelUI() {
  auto& st = MutableTextStyle();
  st.singleLine = true;
  st.valign = uicore::VAlign::Center;
}

void* CLabelUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"Label") == 0) return this;
  return CControlUI::GetInterface(name);
}

// Replaces the label's one-line, vertically centred style with wrapped text aligned to the top.
CTextUI::CTextUI() {
  auto& st = MutableTextStyle();
  st.singleLine = false;
  st.wordBreak = true;
  st.valign = uicore::VAlign::Top;
}

void* CTextUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"Text") == 0) return this;
  return CLabelUI::GetInterface(name);
}

// Keeps the label's single-line, vertically centred style and adds horizontal centring; accepting
// the mouse is what lets clicks reach DoEvent.
CButtonUI::CButtonUI() {
  MutableTextStyle().halign = uicore::HAlign::Center;
  SetAcceptsMouse(true);
  SetDoubleClickPresses(true);
}

void* CButtonUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"Button") == 0) return this;
  return CLabelUI::GetInterface(name);
}

// The click notification is sent only when CControlUI::Activate accepts; false is passed back
// otherwise so subclasses stop too.
bool CButtonUI::Activate() {
  if (!CControlUI::Activate()) return false;
  if (CPaintManagerUI* pm = GetManager()) pm->SendNotify(this, DUI_MSGTYPE_CLICK);
  return true;
}

// Only clicks are handled; every other event type is dropped here, not passed to the base class.
void CButtonUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_CLICK) Activate();
}

void CButtonUI::SetNormalImage(const CDuiString& image) { SetImage(ImageSlot::Normal, ToQ(image)); }
void CButtonUI::SetHotImage(const CDuiString& image) { SetImage(ImageSlot::Hot, ToQ(image)); }
void CButtonUI::SetPushedImage(const CDuiString& image) { SetImage(ImageSlot::Pushed, ToQ(image)); }
void CButtonUI::SetDisabledImage(const CDuiString& image) { SetImage(ImageSlot::Disabled, ToQ(image)); }
void CButtonUI::SetHotBkColor(DWORD color) { SetColor(ColorSlot::HotBk, DwordToColor(color)); }
void CButtonUI::SetHotTextColor(DWORD color) { SetColor(ColorSlot::HotText, DwordToColor(color)); }
void CButtonUI::SetPushedTextColor(DWORD color) { SetColor(ColorSlot::PushedText, DwordToColor(color)); }

COptionUI::COptionUI() = default;
// Leaves the window's group so the paint manager keeps no pointer to a destroyed option.
COptionUI::~COptionUI() { Unregister(); }

void* COptionUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"Option") == 0) return this;
  return CButtonUI::GetInterface(name);
}

// Needs a non-empty group, a manager and a paint window, or the option joins no group. The window
// is stored so Unregister reaches the same manager after GetManager has changed.
void COptionUI::Register() {
  CPaintManagerUI* pm = GetManager();
  if (group_.IsEmpty() || !pm || !pm->GetPaintWindow()) return;
  pm->AddOptionGroup(group_, this);
  groupWindow_ = pm->GetPaintWindow();
}

void COptionUI::Unregister() {
  if (!groupWindow_) return;
  // The manager is found from the stored window, not GetManager, because SetManager calls this
  // before switching managers.
  if (CPaintManagerUI* pm = CPaintManagerUI::FromWindow(groupWindow_)) pm->RemoveOptionGroup(group_, this);
  groupWindow_ = nullptr;
}

// Leaving before renaming matters: RemoveOptionGroup is keyed by group_, so renaming first would
// remove from the wrong group.
void COptionUI::SetGroup(const CDuiString& group) {
  Unregister();
  group_ = group;
  Register();
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  Unregister();
  CButtonUI::SetManager(manager, parent, init);
  Register();
}

// The early return also ends the recursion below, since siblings that are already clear return at
// once. Example: selecting B in a group where A is selected makes A call Selected(false) first, so
// A's notification goes out before B's.
void COptionUI::Selected(bool bSelected, bool bTriggerEvent) {
  if (IsSelectedState() == bSelected) return;
  SetSelectedState(bSelected);
  CPaintManagerUI* pm = GetManager();
  if (bSelected && !group_.IsEmpty() && pm) {
    for (COptionUI* other : pm->GetOptionGroup(group_))
      if (other != this) other->Selected(false, bTriggerEvent);
  }
  if (bTriggerEvent && pm) pm->SendNotify(this, DUI_MSGTYPE_SELECTCHANGED);
}

// The guard catches the option being destroyed by a handler of the click notification; then the
// selection is left alone but true is still returned. In a group a click only selects; without one
// it toggles.
bool COptionUI::Activate() {
  QPointer<COptionUI> self(this);
  if (!CButtonUI::Activate()) return false;
  if (!self) return true;
  if (!group_.IsEmpty())
    Selected(true);
  else
    Selected(!IsSelectedState());
  return true;
}

void COptionUI::SetSelectedImage(const CDuiString& image) { SetImage(ImageSlot::Selected, ToQ(image)); }
void COptionUI::SetSelectedTextColor(DWORD color) { SetColor(ColorSlot::SelectedText, DwordToColor(color)); }
void COptionUI::SetSelectedBkColor(DWORD color) { SetColor(ColorSlot::SelectedBk, DwordToColor(color)); }

// A "selected" attribute changes the state without a notification but still clears the group's
// other members when a manager is present.
void COptionUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  if (name.CompareNoCase(u"group") == 0) {
    SetGroup(value);
  } else if (name.CompareNoCase(u"selected") == 0) {
    Selected(uicore::ParseBool(ToQ(value)), false);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void* CCheckBoxUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"CheckBox") == 0) return this;
  return COptionUI::GetInterface(name);
}

CProgressUI::CProgressUI() { MutableTextStyle().halign = uicore::HAlign::Center; }

void* CProgressUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"Progress") == 0) return this;
  return CLabelUI::GetInterface(name);
}

// The bounds are put in order before clamping, so a range whose min is above its max still gives
// valid limits. Example: min 0, max 100, SetValue(150) stores 100.
void CProgressUI::SetValue(int v) {
  value_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  update();
}

void CProgressUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const QString v = ToQ(value);
  if (name.CompareNoCase(u"hor") == 0)
    SetHorizontal(uicore::ParseBool(v));
  else if (name.CompareNoCase(u"min") == 0)
    SetMinValue(v.toInt());
  else if (name.CompareNoCase(u"max") == 0)
    SetMaxValue(v.toInt());
  else if (name.CompareNoCase(u"value") == 0)
    SetValue(v.toInt());
  else if (name.CompareNoCase(u"foreimage") == 0)
    SetForeImage(value);
  else
    CLabelUI::SetAttribute(name, value);
}

// The foreground is skipped for an empty or reversed range, which also avoids dividing by zero.
// Example: min 0, max 200, value 50 on a 120-pixel horizontal bar gives part 0.25 and a 30-pixel
// fill from the left; a vertical bar fills from the bottom up.
void CProgressUI::PaintStatusImage(HDC hDC) {
  CorePaintStatusImage(hDC);
  if (max_ <= min_ || foreImage_.IsEmpty()) return;
  const double part = static_cast<double>(value_ - min_) / (max_ - min_);
  QRect r = rect();
  if (horizontal_)
    r.setWidth(static_cast<int>(r.width() * part));
  else
    r.setTop(r.bottom() + 1 - static_cast<int>(r.height() * part));
  // At the minimum value the rectangle is empty, so nothing is drawn.
  if (r.isEmpty()) return;
  uicore::DrawImage(*hDC->painter, r, uicore::ParseImageDesc(ToQ(foreImage_)), uicore::SharedImages());
}

}  // namespace DuiLib
