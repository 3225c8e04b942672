// Element: the widget every control of both kits is. It carries the layout
// inputs (fixed and min/max sizes, outer padding, float position, visible),
// the look (colours, images per state, border, text) and the mouse state
// (hot, pushed, selected), and paints itself in the original's order:
// background colour, background image, state image, text, border.
// Kits subclass it and react to OnEvent; only the UI thread touches it.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <map>

#include "uicore/attr_list.h"
#include "uicore/fonts.h"
#include "uicore/image_cache.h"
#include "uicore/layout_rules.h"
#include "uicore/paint.h"

namespace uicore {

class Window;

// Fonts, images and default colours of one window (or of the process).
struct SkinContext {
  const FontTable* fonts = nullptr;
  ImageCache* images = nullptr;
  QColor defaultTextColor = QColor(0xFF000000u);
  QColor defaultDisabledColor = QColor(0xFFA7A6AAu);
};
const SkinContext& DefaultSkinContext();

enum class ImageSlot {
  Bk, Fore, Normal, Hot, Pushed, Focused, Disabled, Selected, SelectedHot, SelectedPushed, SelectedDisabled
};
enum class ColorSlot {
  Bk, HotBk, PushedBk, SelectedBk, DisabledBk, Text, HotText, PushedText, SelectedText, DisabledText,
  Border, HotBorder, FocusBorder
};

enum class EventType {
  MouseEnter, MouseLeave, ButtonDown, ButtonUp, Click, RightButtonDown, RightClick, DoubleClick,
  MouseMove, Wheel, SetFocus, KillFocus, KeyDown
};
struct ElementEvent {
  EventType type;
  QPoint pos;        // in the element
  QPoint globalPos;  // on the screen
  int delta = 0;     // wheel
  int key = 0;       // key code (Windows virtual-key numbers for Esc and Enter)
};

class Element : public QWidget {
  Q_OBJECT

 public:
  explicit Element(QWidget* parent = nullptr);
  ~Element() override;

  // Identity.
  void SetName(const QString& name) { setObjectName(name); }
  QString Name() const { return objectName(); }
  void SetUserData(const QString& data) { userData_ = data; }
  const QString& UserData() const { return userData_; }
  void SetTag(uintptr_t tag) { tag_ = tag; }
  uintptr_t Tag() const { return tag_; }

  // Layout inputs.
  const LayoutItem& LayoutInfo() const { return layout_; }
  void SetFixedWidth(int w);
  void SetFixedHeight(int h);
  int FixedWidth() const { return layout_.width; }
  int FixedHeight() const { return layout_.height; }
  void SetMinWidth(int w);
  void SetMaxWidth(int w);
  void SetMinHeight(int h);
  void SetMaxHeight(int h);
  void SetPadding(const Edges& e);
  const Edges& Padding() const { return layout_.padding; }
  void SetFloat(bool f);
  bool IsFloat() const { return layout_.floating; }
  void SetFloatPos(const QRect& pos);
  // Width (or height) taken from the text when no fixed size is given.
  void SetAutoWidth(bool on) { autoWidth_ = on; NeedLayout(); }
  void SetAutoHeight(bool on) { autoHeight_ = on; NeedLayout(); }
  // The size this element asks for: fixed sizes, or text size when auto.
  virtual QSize EstimateSize(QSize available) const;

  void SetVisibleFlag(bool visible);
  bool IsVisibleFlag() const { return visible_; }
  void SetEnabledFlag(bool enabled);
  bool IsEnabledFlag() const { return enabled_; }
  // mouse="false": the element lets mouse presses through to its parent.
  void SetMouseEnabled(bool on) { mouseEnabled_ = on; }
  bool IsMouseEnabled() const { return mouseEnabled_; }

  // Lays out children; containers override. Called top-down by the window.
  virtual void Arrange() { layoutDirty_ = false; }
  // Asks the owning window to lay out this element (and its ancestors)
  // again before the next paint.
  void NeedLayout();
  bool IsLayoutDirty() const { return layoutDirty_; }
  // Repaints this element.
  void Invalidate() { update(); }

  // Look.
  void SetImage(ImageSlot slot, const QString& desc);
  QString Image(ImageSlot slot) const;
  // A picture made ready off this thread (a preview scaled to this size by
  // a worker), drawn over the whole element in place of the background
  // image: painting it decodes and scales nothing. Null for none.
  void SetBkPicture(const QImage& picture);
  const QImage& BkPicture() const { return bkPicture_; }
  void SetColor(ColorSlot slot, const QColor& color);
  QColor Color(ColorSlot slot) const;
  void SetBorderSize(int size) { borderSize_ = size; update(); }
  int BorderSize() const { return borderSize_; }
  void SetBorderSides(const Edges& sides) { borderSides_ = sides; update(); }
  void SetBorderRound(QSize round) { borderRound_ = round; update(); }

  // Text.
  virtual void SetText(const QString& text);
  virtual QString Text() const { return text_; }
  void SetFontId(int id) { fontId_ = id; updateGeometry(); update(); }
  int FontId() const { return fontId_; }
  QFont TextFont() const;
  void SetTextPadding(const Edges& e) { textPadding_ = e; update(); }
  const Edges& TextPadding() const { return textPadding_; }
  void SetTextStyle(const TextStyle& s) { textStyle_ = s; update(); }
  const TextStyle& GetTextStyle() const { return textStyle_; }
  TextStyle& MutableTextStyle() { return textStyle_; }

  // Mouse state.
  bool IsHot() const { return hot_; }
  bool IsPushed() const { return pushed_; }
  bool IsSelectedState() const { return selected_; }
  void SetSelectedState(bool s);
  bool IsFocusedState() const { return hasFocus(); }
  void SetHandCursor(bool on);
  void SetBusyCursor();
  // Right presses stop only at elements that take them (rows); others pass
  // them up, so a right click anywhere on a row reaches the row.
  // Whether presses stop here (buttons, options, edits, rows) or go on to
  // the parent (labels, layouts: a press there drags the caption).
  void SetAcceptsMouse(bool on) { acceptsMouse_ = on; }
  bool AcceptsMouse() const { return acceptsMouse_ && mouseEnabled_; }
  void SetAcceptsRightClick(bool on) { acceptsRight_ = on; }
  // Push buttons take the second press of a double click as a press of its
  // own, so two quick clicks are two clicks; rows and the rest see a
  // double click.
  void SetDoubleClickPresses(bool on) { doubleClickPresses_ = on; }

  // Resources of the window this element belongs to.
  const SkinContext& Context() const;
  void SetContext(const SkinContext* ctx) { context_ = ctx; }
  Window* OwnerWindow() const;

  // Paints into a painter as paintEvent does (also used for the offscreen render).
  void PaintAll(QPainter& p);

 protected:
  // Event hook for the kits; called after the element updated its state.
  virtual void OnEvent(const ElementEvent& ev) {}
  virtual void PaintBkColor(QPainter& p);
  virtual void PaintBkImage(QPainter& p);
  virtual void PaintStatusImage(QPainter& p);
  virtual void PaintText(QPainter& p);
  virtual void PaintBorder(QPainter& p);
  QColor CurrentTextColor() const;
  bool DrawImageDesc(QPainter& p, const QString& desc, const QRect& rect = QRect());
  QRect TextRect() const;

  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void hideEvent(QHideEvent*) override;
  void changeEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

  LayoutItem layout_;
  bool autoWidth_ = false, autoHeight_ = false;
  bool layoutDirty_ = true;

 private:
  const SkinContext* context_ = nullptr;
  QString userData_;
  uintptr_t tag_ = 0;
  bool visible_ = true, enabled_ = true, mouseEnabled_ = true;
  bool acceptsMouse_ = false, acceptsRight_ = false, doubleClickPresses_ = false;
  bool hot_ = false, pushed_ = false, selected_ = false;
  std::map<ImageSlot, QString> images_;
  std::map<ImageSlot, ImageDesc> parsedImages_;
  QImage bkPicture_;
  std::map<ColorSlot, QColor> colors_;
  int borderSize_ = 0;
  Edges borderSides_;
  QSize borderRound_;
  QString text_;
  int fontId_ = -1;
  Edges textPadding_;
  TextStyle textStyle_;

  // Forgets hover and press when the mouse can no longer reach the element.
  void DropMouseState();
};

// Every element under root (depth first, root included) with the name.
Element* FindElement(QWidget* root, const QString& name);

}  // namespace uicore
