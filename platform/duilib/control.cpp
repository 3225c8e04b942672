/*
 * Bridges the DuiLib control API to a Qt widget that is also a uicore::Element. Getters and
 * setters convert CDuiString, DWORD colours and exclusive-edge RECTs to Qt types and store them in
 * element slots. Skin attributes go through SetAttribute, which tries the image and colour tables
 * before the named cases. Styles and attribute lists re-enter SetAttribute through
 * ApplyAttributeList, which caches parsed lists. uicore element events become TEventUI and reach
 * DoEvent, and the QPainter paint overloads wrap the painter in a tagUIDC holding the control's
 * window origin before calling the HDC paint hooks.
 */
#include "duilib/control.h"

#include <QDateTime>
#include <map>
#include <memory>

#include "duilib/paint_manager.h"
#include "duilib/render_engine.h"
#include "uicore/color.h"
#include "uicore/qtext.h"
#include "uicore/window.h"

namespace DuiLib {

using uicore::ColorSlot;
using uicore::FromQ;
using uicore::ImageSlot;
using uicore::ToQ;

// An invalid colour maps to 0, but DwordToColor(0) yields a valid, fully transparent colour, so
// "invalid" does not survive a round trip.
DWORD ColorToDword(const QColor& c) { return c.isValid() ? static_cast<DWORD>(c.rgba()) : 0; }
QColor DwordToColor(DWORD argb) { return QColor::fromRgba(argb); }
// RECT right and bottom are exclusive while QRect's are inclusive. For example, {10,20,110,70}
// becomes a 100x50 QRect at (10,20) and converts back to the same RECT.
QRect ToQRect(const RECT& rc) { return QRect(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1)); }
RECT FromQRect(const QRect& r) { return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

// A null pointer is treated as an empty string, so null and "" compare equal (0).
int CompareNoCase(LPCTSTR a, LPCTSTR b) { return CString(a ? a : u"").CompareNoCase(CString(b ? b : u"")); }
int CompareText(LPCTSTR a, LPCTSTR b) { return CString(a ? a : u"").Compare(CString(b ? b : u"")); }

// Controls start with vertically centred text; attributes may change this later.
CControlUI::CControlUI() { MutableTextStyle().valign = uicore::VAlign::Center; }
CControlUI::~CControlUI() = default;

void* CControlUI::GetInterface(const CDuiString& name) {
  if (name.CompareNoCase(u"Control") == 0) return this;
  return nullptr;
}

CDuiString CControlUI::GetName() const { return FromQ(objectName()); }
void CControlUI::SetName(const CDuiString& name) { setObjectName(ToQ(name)); }
CDuiString CControlUI::GetText() const { return FromQ(Text()); }
void CControlUI::SetText(const CDuiString& text) { uicore::Element::SetText(ToQ(text)); }
CDuiString CControlUI::GetToolTip() const { return FromQ(toolTip()); }
void CControlUI::SetToolTip(const CDuiString& tip) { setToolTip(ToQ(tip)); }
CDuiString CControlUI::GetUserData() const { return FromQ(UserData()); }
void CControlUI::SetUserData(const CDuiString& data) { uicore::Element::SetUserData(ToQ(data)); }

// A stored paint window takes precedence and is looked up again on each call; the stored pointer
// is used next, then the widget's owner window.
CPaintManagerUI* CControlUI::GetManager() const {
  if (managerWindow_) return CPaintManagerUI::FromWindow(managerWindow_);
  if (manager_) return manager_;
  if (uicore::Window* w = OwnerWindow()) return CPaintManagerUI::FromWindow(w->GetHWND());
  return nullptr;
}

// The parent and third arguments are ignored. The manager and its paint window are stored and
// pushed to every CControlUI child recursively; passing null clears both fields.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI*, bool) {
  manager_ = manager;
  managerWindow_ = manager ? manager->GetPaintWindow() : nullptr;
  for (uicore::Element* child : Items())
    if (auto* c = qobject_cast<CControlUI*>(child)) c->SetManager(manager, this, true);
}

CControlUI* CControlUI::GetParent() const { return qobject_cast<CControlUI*>(parentWidget()); }

// Coordinates are relative to the top-level window, with exclusive right and bottom edges; a
// top-level control reports origin (0,0).
RECT CControlUI::GetPos() const {
  QWidget* top = window();
  QPoint origin = top == this ? QPoint(0, 0) : mapTo(top, QPoint(0, 0));
  return RECT{origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
}

// rc is in window coordinates, but setGeometry is parent-relative, so the parent's window offset
// is subtracted. For example, with a parent at (50,40), rc.left 60 and rc.top 50 give (10,10).
// Float controls also record the position and fix their size so layout keeps them there.
void CControlUI::SetPos(RECT rc, bool) {
  QRect r = ToQRect(rc);
  QWidget* parent = parentWidget();
  if (parent && parent != window()) r.translate(-parent->mapTo(window(), QPoint(0, 0)));
  if (IsFloat()) {
    SetFloatPos(r);
    uicore::Element::SetFixedWidth(r.width());
    uicore::Element::SetFixedHeight(r.height());
  }
  setGeometry(r);
}

RECT CControlUI::GetPadding() const {
  const auto& p = Padding();
  return RECT{p.left, p.top, p.right, p.bottom};
}

void CControlUI::SetPadding(RECT rc) { uicore::Element::SetPadding({rc.left, rc.top, rc.right, rc.bottom}); }

void CControlUI::SetVisible(bool visible) { SetVisibleFlag(visible); }
void CControlUI::SetEnabled(bool enable) { SetEnabledFlag(enable); }
void CControlUI::SetFocus() { setFocus(Qt::OtherFocusReason); }

void CControlUI::SetBkColor(DWORD color) { SetColor(ColorSlot::Bk, DwordToColor(color)); }
DWORD CControlUI::GetBkColor() const { return ColorToDword(Color(ColorSlot::Bk)); }
CDuiString CControlUI::GetBkImage() const { return FromQ(Image(ImageSlot::Bk)); }
void CControlUI::SetBkImage(const CDuiString& image) { SetImage(ImageSlot::Bk, ToQ(image)); }
void CControlUI::SetBorderColor(DWORD color) { SetColor(ColorSlot::Border, DwordToColor(color)); }
void CControlUI::SetFocusBorderColor(DWORD color) { SetColor(ColorSlot::FocusBorder, DwordToColor(color)); }

DWORD CControlUI::GetTextColor() const { return ColorToDword(Color(ColorSlot::Text)); }
void CControlUI::SetTextColor(DWORD color) { SetColor(ColorSlot::Text, DwordToColor(color)); }
void CControlUI::SetDisabledTextColor(DWORD color) { SetColor(ColorSlot::DisabledText, DwordToColor(color)); }
RECT CControlUI::GetTextPadding() const {
  const auto& p = TextPadding();
  return RECT{p.left, p.top, p.right, p.bottom};
}
void CControlUI::SetTextPadding(RECT rc) { uicore::Element::SetTextPadding({rc.left, rc.top, rc.right, rc.bottom}); }
UINT CControlUI::GetTextStyle() const { return FlagsFromTextStyle(uicore::Element::GetTextStyle()); }
void CControlUI::SetTextStyle(UINT style) { uicore::Element::SetTextStyle(TextStyleFromFlags(style)); }

// n must already be lower-case, since the caller lowers it. The value is stored unparsed, and the
// function returns true only when a key matched.
bool CControlUI::SetImageAttribute(const QString& n, const QString& value) {
  static const std::pair<const char*, ImageSlot> kImages[] = {
      {"bkimage", ImageSlot::Bk},
      {"foreimage", ImageSlot::Fore},
      {"normalimage", ImageSlot::Normal},
      {"hotimage", ImageSlot::Hot},
      {"pushedimage", ImageSlot::Pushed},
      {"focusedimage", ImageSlot::Focused},
      {"disabledimage", ImageSlot::Disabled},
      {"selectedimage", ImageSlot::Selected},
      {"selectedhotimage", ImageSlot::SelectedHot},
      {"selectedpushedimage", ImageSlot::SelectedPushed},
      {"selecteddisabledimage", ImageSlot::SelectedDisabled},
  };
  for (const auto& [key, slot] : kImages)
    if (n == QLatin1String(key)) {
      SetImage(slot, value);
      return true;
    }
  return false;
}

bool CControlUI::SetColorAttribute(const QString& n, const QString& value) {
  static const std::pair<const char*, ColorSlot> kColors[] = {
      {"bkcolor", ColorSlot::Bk},
      {"bkcolor1", ColorSlot::Bk},
      {"hotbkcolor", ColorSlot::HotBk},
      {"pushedbkcolor", ColorSlot::PushedBk},
      {"selectedbkcolor", ColorSlot::SelectedBk},
      {"disabledbkcolor", ColorSlot::DisabledBk},
      {"textcolor", ColorSlot::Text},
      {"hottextcolor", ColorSlot::HotText},
      {"pushedtextcolor", ColorSlot::PushedText},
      {"selectedtextcolor", ColorSlot::SelectedText},
      {"disabledtextcolor", ColorSlot::DisabledText},
      {"bordercolor", ColorSlot::Border},
      {"hotbordercolor", ColorSlot::HotBorder},
      {"focusbordercolor", ColorSlot::FocusBorder},
  };
  for (const auto& [key, slot] : kColors)
    if (n == QLatin1String(key)) {
      SetColor(slot, uicore::ParseColor(value));
      return true;
    }
  return false;
}

// Image and colour names are tried first. Names matching no branch are silently ignored, and
// values are not lower-cased.
void CControlUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  const QString n = ToQ(name).toLower();
  const QString v = ToQ(value);
  if (SetImageAttribute(n, v) || SetColorAttribute(n, v)) return;
  if (n == "pos") {
    // Edges (10,20,110,70) give a fixed size of 100x50 with float position (10,20); reversed edges
    // clamp the size to 0.
    uicore::Edges e = uicore::ParseEdges(v);
    uicore::Element::SetFixedWidth(std::max(0, e.right - e.left));
    uicore::Element::SetFixedHeight(std::max(0, e.bottom - e.top));
    SetFloatPos(QRect(e.left, e.top, std::max(0, e.right - e.left), std::max(0, e.bottom - e.top)));
  } else if (n == "padding") {
    uicore::Element::SetPadding(uicore::ParseEdges(v));
  } else if (n == "width") {
    uicore::Element::SetFixedWidth(v.toInt());
  } else if (n == "height") {
    uicore::Element::SetFixedHeight(v.toInt());
  } else if (n == "minwidth") {
    uicore::Element::SetMinWidth(v.toInt());
  } else if (n == "minheight") {
    uicore::Element::SetMinHeight(v.toInt());
  } else if (n == "maxwidth") {
    uicore::Element::SetMaxWidth(v.toInt());
  } else if (n == "maxheight") {
    uicore::Element::SetMaxHeight(v.toInt());
  } else if (n == "bordersize") {
    // A comma means per-side widths; a single number goes to SetBorderSize.
    if (v.contains(',')) {
      SetBorderSides(uicore::ParseEdges(v));
    } else {
      uicore::Element::SetBorderSize(v.toInt());
    }
  } else if (n == "borderround") {
    uicore::Element::SetBorderRound(uicore::ParseSize(v));
  } else if (n == "name") {
    setObjectName(v);
  } else if (n == "text") {
    SetText(value);
  } else if (n == "tooltip") {
    setToolTip(v);
  } else if (n == "userdata") {
    uicore::Element::SetUserData(v);
  } else if (n == "enabled") {
    SetEnabled(uicore::ParseBool(v));
  } else if (n == "mouse") {
    uicore::Element::SetMouseEnabled(uicore::ParseBool(v));
  } else if (n == "visible") {
    SetVisible(uicore::ParseBool(v));
  } else if (n == "float") {
    // Any non-empty value other than "false" (in any case) enables float, so "0" counts as true.
    uicore::Element::SetFloat(v.compare("false", Qt::CaseInsensitive) != 0 && !v.isEmpty());
  } else if (n == "cursor") {
    // "wait" shows the busy cursor; otherwise only "hand" turns the hand cursor on, and any other
    // value turns it off.
    if (v.compare("wait", Qt::CaseInsensitive) == 0)
      SetBusyCursor();
    else
      SetHandCursor(v.compare("hand", Qt::CaseInsensitive) == 0);
  } else if (n == "virtualwnd") {
    virtualWnd_ = value;
  } else if (n == "font") {
    SetFontId(v.toInt());
  } else if (n == "textpadding") {
    uicore::Element::SetTextPadding(uicore::ParseEdges(v));
  } else if (n == "align") {
    // Substrings are tested in order and later matches win, and matching is case-sensitive.
    // "vcenter" contains "center", so "left vcenter" ends with halign Center and valign Center.
    auto& st = MutableTextStyle();
    if (v.contains("left")) st.halign = uicore::HAlign::Left;
    if (v.contains("center")) st.halign = uicore::HAlign::Center;
    if (v.contains("right")) st.halign = uicore::HAlign::Right;
    if (v.contains("top")) st.valign = uicore::VAlign::Top;
    if (v.contains("bottom")) st.valign = uicore::VAlign::Bottom;
    if (v.contains("vcenter")) st.valign = uicore::VAlign::Center;
    update();
  } else if (n == "valign") {
    auto& st = MutableTextStyle();
    if (v.contains("top")) st.valign = uicore::VAlign::Top;
    // bottom is tested last, so "center bottom" gives Bottom.
    if (v.contains("vcenter") || v.contains("center")) st.valign = uicore::VAlign::Center;
    if (v.contains("bottom")) st.valign = uicore::VAlign::Bottom;
    update();
  } else if (n == "endellipsis") {
    MutableTextStyle().ellipsis = uicore::ParseBool(v);
  } else if (n == "wordbreak" || n == "multiline") {
    // Both names set the same pair: true gives multi-line text with word breaking, false gives
    // single-line text without breaking.
    MutableTextStyle().singleLine = !uicore::ParseBool(v);
    MutableTextStyle().wordBreak = uicore::ParseBool(v);
  } else if (n == "autocalcwidth") {
    SetAutoWidth(uicore::ParseBool(v));
  } else if (n == "autocalcheight") {
    SetAutoHeight(uicore::ParseBool(v));
  } else if (n == "style") {
    // A style may name another style; a style that names itself stops here.
    static int depth = 0;
    // The counter is static and shared by all controls, so nesting past eight levels is dropped
    // without error.
    if (depth >= 8) return;
    CPaintManagerUI* pm = GetManager();
    // The window's style table is used when there is a manager, and the shared table otherwise; an
    // unknown name gives an empty list and nothing is applied.
    const CDuiString& list = pm ? pm->GetStyle(value) : CPaintManagerUI::GetSharedStyle(value);
    // depth must wrap the call, because a "style" pair in the list re-enters SetAttribute.
    ++depth;
    if (!list.IsEmpty()) ApplyAttributeList(list);
    --depth;
  }
}

void CControlUI::ApplyAttributeList(const CDuiString& list) {
  // Styles give many controls the same list: each list is read once (UI
  // thread only; the few lists a skin has are kept). A style inside the list
  // may read others meanwhile, so the pairs in use are held here.
  using Parsed = std::vector<std::pair<CDuiString, CDuiString>>;
  static std::map<CDuiString, std::shared_ptr<const Parsed>> cache;
  // The key is the raw list text, so lists that differ only in spacing are parsed and cached
  // separately.
  auto it = cache.find(list);
  if (it == cache.end()) {
    // At 512 entries the whole cache is dropped rather than a single entry being evicted.
    if (cache.size() >= 512) cache.clear();
    auto pairs = std::make_shared<Parsed>();
    for (const auto& [k, v] : uicore::ParseAttrList(ToQ(list))) pairs->emplace_back(FromQ(k), FromQ(v));
    it = cache.emplace(list, std::move(pairs)).first;
  }
  const std::shared_ptr<const Parsed> pairs = it->second;
  // Pairs are applied in list order, so a later pair overrides an earlier one for the same
  // attribute.
  for (const auto& [name, value] : *pairs) SetAttribute(name, value);
}

// The timestamp is the epoch time in milliseconds truncated to 32 bits. sVirtualWnd carries the
// "virtualwnd" attribute, and the const_cast exists because the notification holds a non-const
// sender.
TNotifyUI CControlUI::MakeNotify(LPCTSTR type, WPARAM wp, LPARAM lp) const {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = const_cast<CControlUI*>(this);
  msg.sVirtualWnd = virtualWnd_;
  msg.dwTimestamp = static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch());
  msg.wParam = wp;
  msg.lParam = lp;
  return msg;
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::DoEvent(TEventUI&) {}

// The position is mapped to window coordinates to match GetPos, and the key code travels in
// wParam. RightClick is delivered as UIEVENT_RBUTTONUP.
void CControlUI::OnEvent(const uicore::ElementEvent& ev) {
  TEventUI e;
  e.pSender = this;
  e.dwTimestamp = static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch());
  QPoint w = window() == this ? ev.pos : mapTo(window(), ev.pos);
  e.ptMouse = POINT{w.x(), w.y()};
  e.wParam = static_cast<WPARAM>(ev.key);
  switch (ev.type) {
    case uicore::EventType::MouseEnter: e.Type = UIEVENT_MOUSEENTER; break;
    case uicore::EventType::MouseLeave: e.Type = UIEVENT_MOUSELEAVE; break;
    case uicore::EventType::ButtonDown: e.Type = UIEVENT_BUTTONDOWN; break;
    case uicore::EventType::ButtonUp: e.Type = UIEVENT_BUTTONUP; break;
    case uicore::EventType::Click: e.Type = UIEVENT_CLICK; break;
    case uicore::EventType::RightButtonDown: e.Type = UIEVENT_RBUTTONDOWN; break;
    case uicore::EventType::RightClick: e.Type = UIEVENT_RBUTTONUP; break;
    case uicore::EventType::DoubleClick: e.Type = UIEVENT_DBLCLICK; break;
    case uicore::EventType::MouseMove: e.Type = UIEVENT_MOUSEMOVE; break;
    case uicore::EventType::Wheel: e.Type = UIEVENT_SCROLLWHEEL; break;
    case uicore::EventType::SetFocus: e.Type = UIEVENT_SETFOCUS; break;
    case uicore::EventType::KillFocus: e.Type = UIEVENT_KILLFOCUS; break;
    case uicore::EventType::KeyDown: e.Type = UIEVENT_KEYDOWN; break;
  }
  DoEvent(e);
}

// The DC origin is the control's top-left in window coordinates, taken from GetPos.
tagUIDC CControlUI::MakeDC(QPainter& p) const {
  RECT pos = GetPos();
  tagUIDC dc;
  dc.painter = &p;
  dc.origin = POINT{pos.left, pos.top};
  return dc;
}

// Each QPainter overload builds a tagUIDC on the stack and passes its address as the HDC; that DC
// lives only for the call.
void CControlUI::PaintBkColor(QPainter& p) { tagUIDC dc = MakeDC(p); PaintBkColor(&dc); }
void CControlUI::PaintBkImage(QPainter& p) { tagUIDC dc = MakeDC(p); PaintBkImage(&dc); }
void CControlUI::PaintStatusImage(QPainter& p) { tagUIDC dc = MakeDC(p); PaintStatusImage(&dc); }
void CControlUI::PaintText(QPainter& p) { tagUIDC dc = MakeDC(p); PaintText(&dc); }
void CControlUI::PaintBorder(QPainter& p) { tagUIDC dc = MakeDC(p); PaintBorder(&dc); }

// The HDC hooks delegate to the Core* painters.
void CControlUI::PaintBkColor(HDC hDC) { CorePaintBkColor(hDC); }
void CControlUI::PaintBkImage(HDC hDC) { CorePaintBkImage(hDC); }
void CControlUI::PaintStatusImage(HDC hDC) { CorePaintStatusImage(hDC); }
void CControlUI::PaintText(HDC hDC) { CorePaintText(hDC); }
void CControlUI::PaintBorder(HDC hDC) { CorePaintBorder(hDC); }

}  // namespace DuiLib
