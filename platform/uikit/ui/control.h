// Control: the base of every control of the kit, on the shared core's
// element (look, state, painting) with the container's layout, so that every
// control may hold children as the framework's boxes do. Adds the kit's
// names and attributes, theme colours and fonts by name, event callbacks,
// weak callbacks, window coordinates and painting through the window's back
// buffer.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nbase/weak_callback.h"
#include "ui/events.h"
#include "ui/geometry.h"
#include "ui/render_context.h"
#include "ui/repaint_handle.h"
#include "uicore/container.h"

namespace ui {

class Window;

class Control : public uicore::Container, public virtual nbase::SupportWeakCallback {
 public:
  Control();
  ~Control() override;

  virtual std::wstring GetType() const { return L"Control"; }
  std::wstring GetName() const;
  void SetName(const std::wstring& name);

  // Position in the window's client area.
  UiRect GetPos() const;
  Window* GetWindow() const;
  Control* GetParentControl() const;

  // Applies the attribute list of a theme class ("global.xml").
  void SetClass(const std::wstring& className);
  // One layout attribute; unknown names are ignored.
  virtual void SetAttribute(const std::wstring& name, const std::wstring& value);

  void SetFixedWidth(int width) { Element::SetFixedWidth(width); }
  void SetFixedHeight(int height) { Element::SetFixedHeight(height); }
  void SetMargin(const UiRect& margin);
  void SetVisible(bool visible) { SetVisibleFlag(visible); }
  bool IsVisible() const { return IsVisibleFlag(); }

  // Colours by theme name or "#AARRGGBB".
  void SetBkColor(const std::wstring& color);
  void SetStateColor(ControlStateType state, const std::wstring& color);
  void SetBkImage(const std::wstring& image);
  // Image file names are looked up in the window's skin folder, then in the
  // theme's root.
  void SetStateImage(ControlStateType state, const std::wstring& image);
  void SetBorderColor(const std::wstring& color);

  // Any thread while the control exists: asks for a repaint; many requests
  // before the paint make one.
  void Invalidate() { repaint_.Invalidate(); }
  // For a thread that may outlive the control (a video render thread): its
  // requests do nothing once the control is destroyed.
  RepaintHandle GetRepaintHandle() const { return repaint_; }

  void AttachEvent(EventType type, EventCallback callback);
  void AttachClick(EventCallback callback) { AttachEvent(kEventClick, std::move(callback)); }
  // Runs the callbacks of the event; false when one of them said no.
  bool FireEvent(EventArgs& args);

  // Paints the control: its decoration by default. Window coordinates.
  virtual void DoPaint(IRenderContext* render, const UiRect& paintRect);
  // The decoration as the kit paints any control: background colour and
  // image, state colour and image, text, border.
  void Paint(IRenderContext* render, const UiRect& paintRect);

 protected:
  void OnEvent(const uicore::ElementEvent& ev) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // Where the control's images are looked up: its window's skin folder.
  const std::wstring& ImageFolder() const;

  std::map<EventType, std::vector<EventCallback>> callbacks_;
  RepaintHandle repaint_;
};

// Box, HBox, VBox: containers laid out over, beside or under each other.
class Box : public Control {
 public:
  Box() = default;
  std::wstring GetType() const override { return L"Box"; }
  bool Add(Control* child) { return Container::Add(child); }
};

class HBox : public Box {
 public:
  HBox() { SetKind(uicore::LayoutKind::Horizontal); }
  std::wstring GetType() const override { return L"HBox"; }
};

class VBox : public Box {
 public:
  VBox() { SetKind(uicore::LayoutKind::Vertical); }
  std::wstring GetType() const override { return L"VBox"; }
};

}  // namespace ui
