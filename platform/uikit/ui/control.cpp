/*
 * Implements Control on top of a Qt widget element. It provides name, class and attribute setters
 * that go through GlobalManager and ApplyControlAttribute, a table of callbacks keyed by event
 * type, and painting. Positions are reported in the coordinates of the top-level window. A control
 * inside a kit Window paints into that window's back buffer, clipped to the dirty area, then
 * copies that area onto itself. A control outside any Window paints directly through a painter
 * translated to window coordinates.
 */
#include "ui/control.h"

#include <QPaintEvent>
#include <QPainter>

#include "ui/attributes.h"
#include "ui/global_manager.h"
#include "ui/window_impl_base.h"
#include "uicore/color.h"

namespace ui {
namespace {

// Paints into the window's back buffer, clipped to the paint rectangle.
class BackBufferContext : public IRenderContext {
 public:
  BackBufferContext(QImage& buffer, const UiRect& clip)
      : bits_(buffer.bits()), width_(buffer.width()), height_(buffer.height()), painter_(&buffer) {
    // The clip is in window coordinates, which matches the translation Control::Paint applies.
    painter_.setClipRect(QRect(clip.left, clip.top, clip.GetWidth(), clip.GetHeight()));
  }
  QPainter& GetPainter() override { return painter_; }
  uint8_t* GetBits() override { return bits_; }
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }

 private:
  uint8_t* bits_;  // taken before the painter starts, so the image is not copied under it
  int width_, height_;
  QPainter painter_;
};

// A painter straight on the widget, for a control outside any kit window.
class WidgetContext : public IRenderContext {
 public:
  // Translating by the negative origin maps window coordinates, which Paint uses, onto this
  // widget's local ones. There is no buffer here, so bits are null and the size is 0.
  WidgetContext(QWidget* widget, QPoint origin) : painter_(widget) { painter_.translate(-origin); }
  QPainter& GetPainter() override { return painter_; }
  uint8_t* GetBits() override { return nullptr; }
  int GetWidth() const override { return 0; }
  int GetHeight() const override { return 0; }

 private:
  QPainter painter_;
};

}  // namespace

// The link is shared with repaint handles and points back to this control until the destructor
// clears it under the link's mutex.
Control::Control() : repaint_(std::make_shared<RepaintHandle::Link>()) {
  repaint_.link_->control = this;
  SetContext(&GlobalManager::Context());
}

// Waits for a request running on another thread, then cuts the link.
Control::~Control() {
  std::lock_guard<std::mutex> hold(repaint_.link_->mutex);
  repaint_.link_->control = nullptr;
}

std::wstring Control::GetName() const { return Name().toStdWString(); }
void Control::SetName(const std::wstring& name) { Element::SetName(QString::fromStdWString(name)); }

UiRect Control::GetPos() const {
  QWidget* top = window();
  // The top-level widget is at (0,0) by definition; any other widget maps its origin into it.
  QPoint origin = top == this ? QPoint() : mapTo(top, QPoint(0, 0));
  return {origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
}

Window* Control::GetWindow() const { return dynamic_cast<Window*>(OwnerWindow()); }

Control* Control::GetParentControl() const { return dynamic_cast<Control*>(parentWidget()); }

void Control::SetClass(const std::wstring& className) {
  ApplyAttributeList(*this, GlobalManager::GetClassAttributes(className));
}

void Control::SetAttribute(const std::wstring& name, const std::wstring& value) {
  ApplyControlAttribute(*this, name, value);
}

void Control::SetMargin(const UiRect& m) { SetPadding({m.left, m.top, m.right, m.bottom}); }

void Control::SetBkColor(const std::wstring& color) { SetColor(uicore::ColorSlot::Bk, GlobalManager::GetColor(color)); }

void Control::SetStateColor(ControlStateType state, const std::wstring& color) {
  static const uicore::ColorSlot kSlots[] = {uicore::ColorSlot::Bk, uicore::ColorSlot::HotBk,
                                            uicore::ColorSlot::PushedBk, uicore::ColorSlot::DisabledBk};
  // The state's value indexes the table, which lists Bk, HotBk, PushedBk and DisabledBk in that
  // order.
  SetColor(kSlots[state], GlobalManager::GetColor(color));
}

const std::wstring& Control::ImageFolder() const {
  // The folder of the layout built last is another window's once a box has
  // opened since this control's window was built.
  const Window* window = GetWindow();
  // Falls back to the global current skin folder when the control has no kit window or its window
  // has no folder.
  return window && !window->SkinFolder().empty() ? window->SkinFolder() : GlobalManager::CurrentSkinFolder();
}

void Control::SetBkImage(const std::wstring& image) {
  SetImage(uicore::ImageSlot::Bk, QString::fromStdWString(GlobalManager::ResolveImagePath(ImageFolder(), image)));
}

void Control::SetStateImage(ControlStateType state, const std::wstring& image) {
  static const uicore::ImageSlot kSlots[] = {uicore::ImageSlot::Normal, uicore::ImageSlot::Hot,
                                            uicore::ImageSlot::Pushed, uicore::ImageSlot::Disabled};
  SetImage(kSlots[state], QString::fromStdWString(GlobalManager::ResolveImagePath(ImageFolder(), image)));
  // Repaints after the change; SetBkImage does not.
  update();
}

void Control::SetBorderColor(const std::wstring& color) {
  SetColor(uicore::ColorSlot::Border, GlobalManager::GetColor(color));
}

void Control::AttachEvent(EventType type, EventCallback callback) {
  // Empty callbacks are dropped; the rest run per event type in the order they were attached.
  if (callback) callbacks_[type].push_back(std::move(callback));
}

bool Control::FireEvent(EventArgs& args) {
  auto it = callbacks_.find(args.Type);
  // With no callback for the type, the event counts as handled and FireEvent returns true.
  if (it == callbacks_.end()) return true;
  // A callback may attach more; run the ones present now.
  std::vector<EventCallback> now = it->second;
  for (auto& callback : now)
    if (!callback(&args)) return false;
  return true;
}

void Control::OnEvent(const uicore::ElementEvent& ev) {
  EventArgs args;
  switch (ev.type) {
    case uicore::EventType::MouseEnter: args.Type = kEventMouseEnter; break;
    case uicore::EventType::MouseLeave: args.Type = kEventMouseLeave; break;
    case uicore::EventType::ButtonDown: args.Type = kEventMouseButtonDown; break;
    case uicore::EventType::MouseMove: args.Type = kEventMouseMove; break;
    case uicore::EventType::ButtonUp: args.Type = kEventMouseButtonUp; break;
    case uicore::EventType::Click: args.Type = kEventClick; break;
    // Other core events are not forwarded to callbacks.
    default: return;
  }
  args.pSender = this;
  UiRect pos = GetPos();
  // The point is converted to window coordinates: a control at (10,20) with a local point (3,4)
  // reports (13,24).
  args.ptMouse = {pos.left + ev.pos.x(), pos.top + ev.pos.y()};
  FireEvent(args);
}

void Control::Paint(IRenderContext* render, const UiRect&) {
  QPainter& p = render->GetPainter();
  // Save and restore keep this translation from carrying over to the next control painted with the
  // same painter.
  p.save();
  UiRect pos = GetPos();
  p.translate(pos.left, pos.top);
  PaintAll(p);
  p.restore();
}

void Control::DoPaint(IRenderContext* render, const UiRect& paintRect) { Paint(render, paintRect); }

void Control::paintEvent(QPaintEvent* e) {
  const UiRect pos = GetPos();
  const QRect local = e->rect();
  // QRect right and bottom are inclusive while UiRect's are exclusive, hence the +1. For example,
  // a local rect (0,0)-(9,9) at window position (10,20) becomes {10,20,20,30}.
  UiRect paintRect{pos.left + local.left(), pos.top + local.top(), pos.left + local.right() + 1,
                   pos.top + local.bottom() + 1};
  Window* w = GetWindow();
  if (!w) {
    WidgetContext ctx(this, {pos.left, pos.top});
    DoPaint(&ctx, paintRect);
    return;
  }
  QImage& buffer = w->BackBuffer();
  {
    BackBufferContext ctx(buffer, paintRect);
    DoPaint(&ctx, paintRect);
  }
  QPainter p(this);
  // Copies the dirty area out of the buffer, where it sits offset by the control's window
  // position, onto the same local area of the widget.
  p.drawImage(local, buffer, local.translated(pos.left, pos.top));
}

}  // namespace ui
