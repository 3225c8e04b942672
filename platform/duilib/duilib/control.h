// CControlUI: the base of every control of the kit, over the core Element.
// It adds the original's attribute names (SetAttribute, styles, defaults),
// its colour and geometry calls, and the notifications it sends through its
// paint manager.
#pragma once

#include <QPainter>

#include "duilib/ui_defs.h"
#include "uicore/container.h"

namespace DuiLib {

// A drawing context: the painter of the control being painted and the
// control's top-left in window coordinates, so rectangles in window
// coordinates (GetPos) can be drawn directly.
struct tagUIDC {
  QPainter* painter = nullptr;
  POINT origin;
};
using HDC = tagUIDC*;

enum EVENTTYPE_UI {
  UIEVENT_MOUSEMOVE = 1, UIEVENT_MOUSELEAVE, UIEVENT_MOUSEENTER, UIEVENT_BUTTONDOWN, UIEVENT_BUTTONUP,
  UIEVENT_RBUTTONDOWN, UIEVENT_RBUTTONUP, UIEVENT_DBLCLICK, UIEVENT_CLICK, UIEVENT_SETFOCUS, UIEVENT_KILLFOCUS,
  UIEVENT_KEYDOWN, UIEVENT_SCROLLWHEEL
};
struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;  // window coordinates
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class CControlUI : public uicore::Container {
  Q_OBJECT

 public:
  CControlUI();
  ~CControlUI() override;

  virtual LPCTSTR GetClass() const { return u"ControlUI"; }
  // The original's interface query: this control when it is of that kind.
  virtual void* GetInterface(const CDuiString& name);

  CDuiString GetName() const;
  void SetName(const CDuiString& name);
  virtual CDuiString GetText() const;
  virtual void SetText(const CDuiString& text);
  CDuiString GetToolTip() const;
  void SetToolTip(const CDuiString& tip);
  CDuiString GetUserData() const;
  void SetUserData(const CDuiString& data);
  uintptr_t GetTag() const { return Tag(); }
  void SetTag(uintptr_t tag) { uicore::Element::SetTag(tag); }

  CPaintManagerUI* GetManager() const;
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
  CControlUI* GetParent() const;

  // Geometry in window coordinates.
  RECT GetPos() const;
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  int GetWidth() const { return width(); }
  int GetHeight() const { return height(); }
  RECT GetPadding() const;
  void SetPadding(RECT rc);
  int GetFixedWidth() const { return FixedWidth(); }
  void SetFixedWidth(int cx) { uicore::Element::SetFixedWidth(cx); }
  int GetFixedHeight() const { return FixedHeight(); }
  void SetFixedHeight(int cy) { uicore::Element::SetFixedHeight(cy); }
  void SetMinWidth(int cx) { uicore::Element::SetMinWidth(cx); }
  void SetMaxWidth(int cx) { uicore::Element::SetMaxWidth(cx); }
  void SetMinHeight(int cy) { uicore::Element::SetMinHeight(cy); }
  void SetMaxHeight(int cy) { uicore::Element::SetMaxHeight(cy); }
  bool IsFloat() const { return uicore::Element::IsFloat(); }
  void SetFloat(bool f = true) { uicore::Element::SetFloat(f); }

  virtual bool IsVisible() const { return IsVisibleFlag(); }
  virtual void SetVisible(bool visible = true);
  bool IsEnabled() const { return IsEnabledFlag(); }
  virtual void SetEnabled(bool enable = true);
  bool IsMouseEnabled() const { return uicore::Element::IsMouseEnabled(); }
  void SetMouseEnabled(bool enable = true) { uicore::Element::SetMouseEnabled(enable); }
  bool IsFocused() const { return hasFocus(); }
  virtual void SetFocus();

  // Colours are 0xAARRGGBB.
  void SetBkColor(DWORD color);
  DWORD GetBkColor() const;
  CDuiString GetBkImage() const;
  void SetBkImage(const CDuiString& image);
  // A ready picture drawn in place of the background image (see
  // uicore::Element::SetBkPicture); null for none.
  QImage GetBkPicture() const { return BkPicture(); }
  void SetBkPicture(const QImage& picture) { uicore::Element::SetBkPicture(picture); }
  void SetBorderColor(DWORD color);
  void SetFocusBorderColor(DWORD color);
  void SetBorderSize(int size) { uicore::Element::SetBorderSize(size); }
  void SetBorderRound(SIZE cxy) { uicore::Element::SetBorderRound(QSize(cxy.cx, cxy.cy)); }

  virtual void SetAttribute(const CDuiString& name, const CDuiString& value);
  // "name=\"value\" ..." lists, as styles hold them.
  void ApplyAttributeList(const CDuiString& list);

  void NeedUpdate() { NeedLayout(); update(); }
  void NeedParentUpdate() { NeedLayout(); }
  void Invalidate() { update(); }

  // The click of the original: sends "click" and returns true when enabled.
  virtual bool Activate();
  virtual void DoEvent(TEventUI& event);

  // Paint stages with a drawing context; the defaults draw as the core does.
  virtual void PaintBkColor(HDC hDC);
  virtual void PaintBkImage(HDC hDC);
  virtual void PaintStatusImage(HDC hDC);
  virtual void PaintText(HDC hDC);
  virtual void PaintBorder(HDC hDC);

  // Text look shared by the text controls.
  DWORD GetTextColor() const;
  void SetTextColor(DWORD color);
  void SetDisabledTextColor(DWORD color);
  int GetFont() const { return FontId(); }
  void SetFont(int index) { SetFontId(index); }
  RECT GetTextPadding() const;
  void SetTextPadding(RECT rc);
  UINT GetTextStyle() const;
  void SetTextStyle(UINT style);

 protected:
  void OnEvent(const uicore::ElementEvent& ev) override;
  void PaintBkColor(QPainter& p) final;
  void PaintBkImage(QPainter& p) final;
  void PaintStatusImage(QPainter& p) final;
  void PaintText(QPainter& p) final;
  void PaintBorder(QPainter& p) final;
  // The core paint of a stage, for subclasses that draw around it.
  void CorePaintBkColor(HDC dc) { uicore::Element::PaintBkColor(*dc->painter); }
  void CorePaintBkImage(HDC dc) { uicore::Element::PaintBkImage(*dc->painter); }
  void CorePaintStatusImage(HDC dc) { uicore::Element::PaintStatusImage(*dc->painter); }
  void CorePaintText(HDC dc) { uicore::Element::PaintText(*dc->painter); }
  void CorePaintBorder(HDC dc) { uicore::Element::PaintBorder(*dc->painter); }
  tagUIDC MakeDC(QPainter& p) const;
  // The element that receives state images of ImageSlot kinds by attribute.
  bool SetImageAttribute(const QString& name, const QString& value);
  bool SetColorAttribute(const QString& name, const QString& value);
  TNotifyUI MakeNotify(LPCTSTR type, WPARAM wp = 0, LPARAM lp = 0) const;

  CDuiString virtualWnd_;

 private:
  // The manager is found through its window's handle once it has one, so a
  // control that outlives its window never reaches a freed manager.
  CPaintManagerUI* manager_ = nullptr;
  HWND managerWindow_ = nullptr;
};

DWORD ColorToDword(const QColor& c);
QColor DwordToColor(DWORD argb);
QRect ToQRect(const RECT& rc);
RECT FromQRect(const QRect& r);

}  // namespace DuiLib
