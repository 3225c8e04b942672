/*
 * Element is the base widget of the UI kit. It keeps layout constraints, text, and colours and
 * images per state slot, and paints in a fixed order: background colour, background image, state
 * image, text, then border. Mouse, focus and hover events become OnEvent calls, while the hot and
 * pushed flags track hover and press for painting. Changes that affect size mark the element and
 * its Element ancestors dirty and ask the owner window for a layout. The skin context comes from
 * the nearest ancestor that sets one.
 */
#include "uicore/element.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "uicore/color.h"
#include "uicore/container.h"
#include "uicore/window.h"

namespace uicore {

const SkinContext& DefaultSkinContext() {
  // Built once and never freed. The font table is a function-local static, and the image cache is
  // the shared one.
  static SkinContext* ctx = [] {
    static FontTable fonts;
    auto* c = new SkinContext;
    c->fonts = &fonts;
    c->images = &SharedImages();
    return c;
  }();
  return *ctx;
}

Element::Element(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_Hover, false);
  // With mouse tracking off, mouse moves arrive only while a button is held.
  setMouseTracking(false);
  setFocusPolicy(Qt::NoFocus);
}

Element::~Element() = default;

void Element::SetFixedWidth(int w) { layout_.width = std::max(0, w); NeedLayout(); }
void Element::SetFixedHeight(int h) { layout_.height = std::max(0, h); NeedLayout(); }
void Element::SetMinWidth(int w) { layout_.minWidth = std::max(0, w); NeedLayout(); }
// A zero or negative maximum means no limit.
void Element::SetMaxWidth(int w) { layout_.maxWidth = w <= 0 ? INT_MAX : w; NeedLayout(); }
void Element::SetMinHeight(int h) { layout_.minHeight = std::max(0, h); NeedLayout(); }
void Element::SetMaxHeight(int h) { layout_.maxHeight = h <= 0 ? INT_MAX : h; NeedLayout(); }
void Element::SetPadding(const Edges& e) { layout_.padding = e; NeedLayout(); }
void Element::SetFloat(bool f) { layout_.floating = f; NeedLayout(); }
void Element::SetFloatPos(const QRect& pos) { layout_.floatPos = pos; NeedLayout(); }

// Fixed sizes win, and an auto axis without a fixed size is measured from the text. The wrap width
// is the fixed width if set, else the available width, minus horizontal padding. For example,
// available 200 with padding 8 and 8 wraps at 184, and an auto width becomes the measured width
// plus 16.
QSize Element::EstimateSize(QSize available) const {
  QSize s(layout_.width, layout_.height);
  if ((autoWidth_ && s.width() <= 0) || (autoHeight_ && s.height() <= 0)) {
    const int wrapWidth = s.width() > 0 ? s.width() : available.width();
    QSize t = MeasureText(Text(), TextFont(), textStyle_.singleLine, wrapWidth - textPadding_.left - textPadding_.right);
    if (autoWidth_ && s.width() <= 0) s.setWidth(t.width() + textPadding_.left + textPadding_.right);
    if (autoHeight_ && s.height() <= 0) s.setHeight(t.height() + textPadding_.top + textPadding_.bottom);
  }
  return s;
}

void Element::SetVisibleFlag(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  // A widget without a parent would become a window of its own: its
  // container shows or hides it when it is added.
  if (parentWidget()) setVisible(visible);
  NeedLayout();
}

void Element::SetEnabledFlag(bool enabled) {
  enabled_ = enabled;
  // Disabling drops the hover and press through changeEvent.
  setEnabled(enabled);
  update();
}

void Element::DropMouseState() {
  // Clears hover and press. A MouseLeave goes out only if the element was hot, so handlers always
  // see a leave matching an enter.
  const bool wasHot = hot_;
  hot_ = pushed_ = false;
  update();
  if (wasHot) OnEvent({EventType::MouseLeave, {}, {}});
}

void Element::NeedLayout() {
  // Marks this element and each Element ancestor dirty, stopping at the first non-Element widget
  // or at an already dirty ancestor. The owner window is asked for a layout in every case.
  for (QWidget* w = this; w; w = w->parentWidget()) {
    auto* e = qobject_cast<Element*>(w);
    if (!e) break;
    if (e->layoutDirty_ && e != this) break;  // the rest of the chain is marked already
    e->layoutDirty_ = true;
  }
  if (Window* w = OwnerWindow()) w->RequestLayout();
}

void Element::SetImage(ImageSlot slot, const QString& desc) {
  // An empty description clears the slot. Otherwise the text is kept for Image() and parsed once
  // here, so painting does not parse it again.
  if (desc.isEmpty()) {
    images_.erase(slot);
    parsedImages_.erase(slot);
  } else {
    images_[slot] = desc;
    parsedImages_[slot] = ParseImageDesc(desc);
  }
  update();
}

void Element::SetBkPicture(const QImage& picture) {
  bkPicture_ = picture;
  update();
}

QString Element::Image(ImageSlot slot) const {
  auto it = images_.find(slot);
  return it == images_.end() ? QString() : it->second;
}

void Element::SetColor(ColorSlot slot, const QColor& color) {
  // An invalid colour clears the slot, so Color then returns an invalid colour and painting falls
  // back to other slots.
  if (color.isValid())
    colors_[slot] = color;
  else
    colors_.erase(slot);
  update();
}

QColor Element::Color(ColorSlot slot) const {
  auto it = colors_.find(slot);
  return it == colors_.end() ? QColor() : it->second;
}

void Element::SetText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  // Only auto-sized elements change size with their text, so only they need a new layout.
  if (autoWidth_ || autoHeight_) NeedLayout();
  update();
}

QFont Element::TextFont() const {
  const SkinContext& ctx = Context();
  // Without a font table in the context, a font is made from the default spec.
  return ctx.fonts ? ctx.fonts->Get(fontId_) : MakeFont(DefaultFontSpec());
}

void Element::SetSelectedState(bool s) {
  if (selected_ == s) return;
  selected_ = s;
  update();
}

void Element::SetHandCursor(bool on) {
  if (on)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
}

void Element::SetBusyCursor() { setCursor(Qt::BusyCursor); }

const SkinContext& Element::Context() const {
  // Walks up across non-Element widgets to the nearest Element that has its own context, and uses
  // the default context if none does.
  for (const QWidget* w = this; w; w = w->parentWidget()) {
    if (auto* e = qobject_cast<const Element*>(w))
      if (e->context_) return *e->context_;
  }
  return DefaultSkinContext();
}

Window* Element::OwnerWindow() const { return Window::FromWidget(window()); }

QRect Element::TextRect() const {
  return rect().adjusted(textPadding_.left, textPadding_.top, -textPadding_.right, -textPadding_.bottom);
}

// Priority is disabled, then selected, pushed and hot, each only when its colour is set; then the
// plain Text colour, then the context default. A disabled element without a DisabledText colour
// falls to Text, then to the context's disabled colour.
QColor Element::CurrentTextColor() const {
  auto pick = [&](ColorSlot s) { return Color(s); };
  QColor c;
  if (!enabled_) c = pick(ColorSlot::DisabledText);
  else if (selected_ && pick(ColorSlot::SelectedText).isValid()) c = pick(ColorSlot::SelectedText);
  else if (pushed_ && pick(ColorSlot::PushedText).isValid()) c = pick(ColorSlot::PushedText);
  else if (hot_ && pick(ColorSlot::HotText).isValid()) c = pick(ColorSlot::HotText);
  if (!c.isValid()) c = pick(ColorSlot::Text);
  if (!c.isValid()) c = enabled_ ? Context().defaultTextColor : Context().defaultDisabledColor;
  return c;
}

bool Element::DrawImageDesc(QPainter& p, const QString& desc, const QRect& r) {
  if (desc.isEmpty()) return false;
  ImageCache* cache = Context().images ? Context().images : &SharedImages();
  // A null rectangle means the whole element. The context's image cache is used, or the shared one
  // when the context has none.
  return DrawImage(p, r.isNull() ? rect() : r, ParseImageDesc(desc), *cache);
}

void Element::PaintBkColor(QPainter& p) {
  // Uses the same state priority as the text colour, falling back to the Bk slot.
  QColor c;
  if (!enabled_) c = Color(ColorSlot::DisabledBk);
  else if (selected_ && Color(ColorSlot::SelectedBk).isValid()) c = Color(ColorSlot::SelectedBk);
  else if (pushed_ && Color(ColorSlot::PushedBk).isValid()) c = Color(ColorSlot::PushedBk);
  else if (hot_ && Color(ColorSlot::HotBk).isValid()) c = Color(ColorSlot::HotBk);
  if (!c.isValid()) c = Color(ColorSlot::Bk);
  FillRect(p, rect(), c, borderRound_);
}

void Element::PaintBkImage(QPainter& p) {
  // A picture set directly takes precedence over the Bk image slot.
  if (!bkPicture_.isNull()) {
    p.drawImage(rect(), bkPicture_);
    return;
  }
  auto it = parsedImages_.find(ImageSlot::Bk);
  if (it == parsedImages_.end()) return;
  ImageCache* cache = Context().images ? Context().images : &SharedImages();
  DrawImage(p, rect(), it->second, *cache);
}

void Element::PaintStatusImage(QPainter& p) {
  ImageCache* cache = Context().images ? Context().images : &SharedImages();
  // Draws at most one state image. Disabled prefers SelectedDisabled when selected; selected tries
  // the pushed, then hot variants, then Selected; otherwise Pushed, Hot or Focused. Normal is
  // drawn only when none of these drew. Fore is always drawn last, on top.
  auto tryDraw = [&](ImageSlot s) {
    auto it = parsedImages_.find(s);
    return it != parsedImages_.end() && DrawImage(p, rect(), it->second, *cache);
  };
  bool drawn = false;
  if (!enabled_) {
    drawn = (selected_ && tryDraw(ImageSlot::SelectedDisabled)) || tryDraw(ImageSlot::Disabled);
  } else if (selected_) {
    drawn = (pushed_ && tryDraw(ImageSlot::SelectedPushed)) || (hot_ && tryDraw(ImageSlot::SelectedHot)) ||
            tryDraw(ImageSlot::Selected);
  } else {
    drawn = (pushed_ && tryDraw(ImageSlot::Pushed)) || (hot_ && tryDraw(ImageSlot::Hot)) ||
            (hasFocus() && tryDraw(ImageSlot::Focused));
  }
  if (!drawn) tryDraw(ImageSlot::Normal);
  tryDraw(ImageSlot::Fore);
}

void Element::PaintText(QPainter& p) {
  QString t = Text();
  if (t.isEmpty()) return;
  DrawText(p, TextRect(), t, TextFont(), CurrentTextColor(), textStyle_);
}

void Element::PaintBorder(QPainter& p) {
  QColor c = Color(ColorSlot::Border);
  // The focus border wins over the hot border, and both fall back to the plain Border colour.
  if (hasFocus() && Color(ColorSlot::FocusBorder).isValid()) c = Color(ColorSlot::FocusBorder);
  else if (hot_ && Color(ColorSlot::HotBorder).isValid()) c = Color(ColorSlot::HotBorder);
  DrawBorder(p, rect(), borderSize_, borderSides_, c, borderRound_);
}

void Element::PaintAll(QPainter& p) {
  PaintBkColor(p);
  PaintBkImage(p);
  PaintStatusImage(p);
  PaintText(p);
  PaintBorder(p);
}

void Element::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintAll(p);
}

bool Element::event(QEvent* e) {
  // Every event this widget handles runs inside a HandlerGuard for its owner window.
  HandlerGuard guard(OwnerWindow());
  return QWidget::event(e);
}

void Element::enterEvent(QEnterEvent* e) {
  // A disabled element never becomes hot, but MouseEnter is still sent.
  hot_ = enabled_;
  update();
  OnEvent({EventType::MouseEnter, e->position().toPoint(), e->globalPosition().toPoint()});
}

void Element::leaveEvent(QEvent*) {
  hot_ = false;
  update();
  OnEvent({EventType::MouseLeave, {}, {}});
}

// A button that hides itself or its page when clicked, or that a click
// disables, never sees the mouse leave: without this it would show its hover
// look the next time it is shown.
void Element::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  DropMouseState();
}

void Element::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::EnabledChange && !isEnabled()) DropMouseState();
}

void Element::mousePressEvent(QMouseEvent* e) {
  const bool right = e->button() == Qt::RightButton;
  // A refused press is ignored and passes to the parent: when disabled, when mouse input is off,
  // or when this button kind is not accepted. A right press only reports RightButtonDown. Accepted
  // buttons other than left and right do nothing further.
  if (!enabled_ || !mouseEnabled_ || (right ? !acceptsRight_ : !acceptsMouse_)) {
    e->ignore();
    return;
  }
  e->accept();
  if (right) {
    OnEvent({EventType::RightButtonDown, e->position().toPoint(), e->globalPosition().toPoint()});
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  pushed_ = true;
  update();
  OnEvent({EventType::ButtonDown, e->position().toPoint(), e->globalPosition().toPoint()});
}

void Element::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (e->button() == Qt::RightButton) {
    if (!enabled_ || !mouseEnabled_ || !acceptsRight_) {
      e->ignore();
      return;
    }
    OnEvent({EventType::RightClick, pos, e->globalPosition().toPoint()});
    return;
  }
  // A left release counts only after a press on this element. Click follows ButtonUp only if the
  // pointer is still inside and the element is still enabled, so dragging off cancels the click.
  if (!pushed_) {
    e->ignore();
    return;
  }
  pushed_ = false;
  update();
  const bool inside = rect().contains(pos);
  OnEvent({EventType::ButtonUp, pos, e->globalPosition().toPoint()});
  if (inside && enabled_) OnEvent({EventType::Click, pos, e->globalPosition().toPoint()});
}

void Element::mouseDoubleClickEvent(QMouseEvent* e) {
  // With doubleClickPresses_ a double click acts as another press, so a quick second click still
  // pushes and clicks. Otherwise it only reports DoubleClick; pushed stays false, so its release
  // gives no Click.
  if (doubleClickPresses_) {
    mousePressEvent(e);
    return;
  }
  if (!enabled_ || !AcceptsMouse() || e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  OnEvent({EventType::DoubleClick, e->position().toPoint(), e->globalPosition().toPoint()});
}

void Element::mouseMoveEvent(QMouseEvent* e) {
  if (!AcceptsMouse()) {
    e->ignore();
    return;
  }
  OnEvent({EventType::MouseMove, e->position().toPoint(), e->globalPosition().toPoint()});
}

// Wheel and key events are ignored so they propagate to the parent, such as a scrolling Container.
void Element::wheelEvent(QWheelEvent* e) { e->ignore(); }

void Element::focusInEvent(QFocusEvent*) {
  update();
  OnEvent({EventType::SetFocus, {}, {}});
}

void Element::focusOutEvent(QFocusEvent*) {
  update();
  OnEvent({EventType::KillFocus, {}, {}});
}

void Element::keyPressEvent(QKeyEvent* e) { e->ignore(); }

Element* FindElement(QWidget* root, const QString& name) {
  // Depth-first search by object name, checking the root first; an empty name finds nothing.
  if (!root || name.isEmpty()) return nullptr;
  if (auto* e = qobject_cast<Element*>(root))
    if (e->objectName() == name) return e;
  // Containers are searched through their items only, so children that were
  // removed but not deleted yet are never found.
  if (auto* c = qobject_cast<Container*>(root)) {
    for (Element* item : c->Items())
      if (Element* found = FindElement(item, name)) return found;
    return nullptr;
  }
  // Non-container widgets are searched through their QObject children, skipping top-level windows
  // such as dialogs.
  for (QObject* child : root->children())
    if (auto* w = qobject_cast<QWidget*>(child))
      if (!w->isWindow())
        if (Element* found = FindElement(w, name)) return found;
  return nullptr;
}

}  // namespace uicore
