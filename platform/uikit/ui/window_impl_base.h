// Windows of the kit: Window wraps the shared core's frameless window with
// the framework's calls; WindowImplBase builds a window from a layout file
// of the skin and wires the caption buttons "minbtn", "maxbtn", "restorebtn"
// and "closebtn". Messages reach HandleMessage, which calls the named
// handlers (OnClose, OnSize) and then the message filters.
#pragma once

#include <base/wintypes.h>

#include <QImage>
#include <string>
#include <vector>

#include "nbase/weak_callback.h"
#include "ui/control.h"
#include "ui/geometry.h"
#include "uicore/messages.h"
#include "uicore/window.h"

namespace ui {

using uicore::kIdCancel;
using uicore::kIdOk;
using uicore::kSizeMaximized;
using uicore::kSizeMinimized;
using uicore::kSizeRestored;
using uicore::kWmClose;
using uicore::kWmSize;

// Style bits of WindowImplBase::Create, with the values of the platform the
// windows were written for. The kit reads none of them: every window draws
// its own frame and caption buttons from its layout.
// A main window: caption, system menu, sizing frame and minimize box, the
// overlapped-window style without the maximize box.
constexpr UINT kStyleOverlappedWithoutMaximizeBox = 0x00CE0000;
// A dialog: a pop-up window with a caption.
constexpr UINT kStylePopupWithCaption = 0x80C00000;

class IUIMessageFilter {
 public:
  virtual ~IUIMessageFilter() = default;
  // Consulted after the window's own handling; setting `handled` stops the
  // filters that follow.
  virtual LRESULT FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
};

class Window : public uicore::Window, public virtual nbase::SupportWeakCallback {
 public:
  Window();
  ~Window() override;

  // The kit's control under the name, or null.
  Control* FindControl(const std::wstring& name) const;

  void AddMessageFilter(IUIMessageFilter* filter);
  void RemoveMessageFilter(IUIMessageFilter* filter);

  // left, top, distance from the right edge, height of the drag strip.
  void SetCaptionRect(const UiRect& caption);
  UiRect GetWindowRect() const;  // on the screen
  void SetPos(const UiRect& rect, bool needDpiScale, UINT flags);
  void SetWindowTitle(const std::wstring& title);
  std::wstring GetWindowTitle() const;
  void ShowWindow(bool show = true, bool takeFocus = true) { Show(show, takeFocus); }
  // Closes through the window's close message, so its close handler runs;
  // a modal loop of the window returns `result`.
  void Close(UINT result = kIdOk);

  // The close message closes the window (2 when it carries no result);
  // every message then goes to the message filters.
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

  // The back buffer controls paint into, sized to the client area.
  QImage& BackBuffer();

  // The skin folder the window's layout came from, where its controls'
  // images are looked up; empty for a window built without a layout.
  const std::wstring& SkinFolder() const { return skinFolder_; }

 protected:
  void SetSkinFolder(const std::wstring& folder) { skinFolder_ = folder; }

 private:
  QImage backBuffer_;
  std::wstring skinFolder_;
  std::vector<IUIMessageFilter*> filters_;

 protected:
  LRESULT RunFilters(UINT uMsg, WPARAM wParam, LPARAM lParam);
};

class WindowImplBase : public Window {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  virtual std::wstring GetWindowClassName() const = 0;
  virtual std::wstring GetSkinFolder() = 0;
  virtual std::wstring GetSkinFile() = 0;
  // After the layout is built and before the window shows.
  virtual void InitWindow() {}
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  // Controls of element names the kit does not know.
  virtual Control* CreateControl(const std::wstring& elementName) { return nullptr; }

  // Builds the window from GetSkinFolder()/GetSkinFile(). A rectangle with
  // no area takes the layout's size; the style bits (kStyle...) are not
  // read. Returns null when the layout cannot be read.
  HWND Create(HWND parent, const std::wstring& windowName, UINT style, UINT exStyle, bool layered,
              const UiRect& rect);

  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 protected:
  // Deletes the object once the window is gone.
  void OnFinalMessage() override;

 private:
  void WireCaptionButtons();
};

}  // namespace ui
