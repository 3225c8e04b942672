// Window: a frameless top-level window of the original's kind. It owns the
// top-level widget, a handle that is never reused, the root element, the
// caption strip that drags the window, the size box, window timers by id,
// the nested modal loop and deferred destruction: Close hides the window
// and the object is torn down (OnFinalMessage) only once no handler of the
// window is running any more. Kits derive their window bases from it and
// receive everything as messages through HandleMessage.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "uicore/attr_list.h"
#include "uicore/element.h"
#include "uicore/messages.h"
#include "uicore/window_shadow.h"

class QTimer;
class QEventLoop;

namespace uicore {

class HostWidget;

enum class HostKind { Normal, Popup };

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Makes the top-level widget and registers a new handle. The parent (may
  // be null) keeps this window above it and is blocked while it is modal.
  HWND CreateHost(HWND parent, const QString& title, HostKind kind = HostKind::Normal);
  HWND GetHWND() const { return hwnd_; }
  HWND ParentHWND() const { return parent_; }
  QWidget* Host() const;
  bool IsAlive() const { return hwnd_ != nullptr && !destroyed_; }

  // The root element fills the window; the window takes ownership.
  void SetRoot(Element* root);
  Element* Root() const { return root_; }

  // X11 identity: WM_CLASS from the class name, _NET_WM_NAME from the title.
  void SetClassName(const QString& name);
  const QString& ClassName() const { return className_; }
  void SetTitle(const QString& title);
  QString Title() const;

  void SetInitialSize(QSize size);
  void SetMinSize(QSize size);
  void SetMaxSize(QSize size);
  // Caption strip as the original gives it: left, top, right (distance from
  // the right edge) and bottom (the strip's height from the top).
  void SetCaptionRect(const Edges& caption) { caption_ = caption; }
  const Edges& CaptionRect() const { return caption_; }
  // Border widths inside the window by which it is resized; zero: fixed size.
  void SetSizeBox(const Edges& box) { sizeBox_ = box; }
  // A drop shadow drawn outside the window (size 0: none); on X only.
  void SetShadow(const ShadowLook& look);
  bool InCaption(QPoint clientPos) const;

  void Show(bool show = true, bool activate = true);
  bool IsVisible() const;
  void CenterWindow();
  // Moves the window, from where it is, to where it hides no visible window
  // of its class (other programs' too), inside the screen's work area.
  void PlaceApartFromOthers();
  // Runs a nested loop until Close; returns the value given to Close, -1
  // when the window does not exist.
  int ShowModal();
  bool IsModal() const { return modal_ != nullptr; }
  void Close(int result = kIdOk);
  bool IsClosing() const { return closing_; }
  void Minimize();
  // Maximising is the window manager's where one runs (window_manager.h).
  void Maximize();
  // Restores a minimised window to its former state, else a maximised one
  // to its former size.
  void Restore();
  // A window with a size box that its size limits leave room to change.
  bool CanMaximize() const;
  bool IsMaximized() const;
  bool IsMinimized() const;
  QRect WindowRect() const;  // on the screen
  QRect ClientRect() const;  // 0,0,w,h
  void MoveTo(int x, int y);
  void ResizeTo(int w, int h);
  void SetTopMost(bool on);
  void SetIcon(const QImage& icon);

  // Window timers: WM_TIMER with the id arrives through HandleMessage. A
  // timer that is already due is not queued twice; all end with the window.
  bool SetTimer(UINT id, UINT ms);
  bool KillTimer(UINT id);
  bool HasTimer(UINT id) const { return timers_.count(id) != 0; }

  // Delivers a message now (UI thread), as a window procedure call.
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
  // The window procedure. The default closes with 2 on WM_CLOSE, handles
  // WM_SYSCOMMAND's minimize, maximize, restore and close, toggles maximised
  // on WM_NCLBUTTONDBLCLK (a caption double click), and ignores the rest.
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT DefaultHandle(UINT msg, WPARAM wp, LPARAM lp);

  void RequestLayout();
  void LayoutNow();

  // The window whose top-level widget this is; null for other widgets.
  static Window* FromWidget(const QWidget* top);
  // Live windows in creation order (UI thread).
  static std::vector<Window*> All();

  // Used by HandlerGuard: destruction waits while a handler runs.
  void EnterHandler() { ++handlerDepth_; }
  void LeaveHandler() { --handlerDepth_; }

 protected:
  // After the window is gone (handle invalid, widget deleted later). The
  // object may delete itself here; nothing of it is touched afterwards.
  virtual void OnFinalMessage() {}

 private:
  friend class HostWidget;
  struct ModalState;
  void Destroy();
  void ScheduleDestroy();
  void Unregister();

  HWND hwnd_ = nullptr;
  HWND parent_ = nullptr;
  QPointer<HostWidget> host_;
  Element* root_ = nullptr;
  QWidget* edge_ = nullptr;
  QPointer<QWidget> shadow_;
  QString className_;
  Edges caption_, sizeBox_;
  std::map<UINT, QTimer*> timers_;
  std::shared_ptr<ModalState> modal_;
  bool closing_ = false, destroyed_ = false;
  // Maximized by the kit itself (work area, no window manager to ask), with
  // the frame to restore.
  bool kitMaximized_ = false;
  QRect restoreGeometry_;
  int handlerDepth_ = 0;
  bool layoutDirty_ = false, layoutPosted_ = false;
  HostKind kind_ = HostKind::Normal;
};

// Marks a handler of the window as running for its lifetime.
class HandlerGuard {
 public:
  explicit HandlerGuard(Window* w) : w_(w) { if (w_) w_->EnterHandler(); }
  ~HandlerGuard() { if (w_) w_->LeaveHandler(); }
  HandlerGuard(const HandlerGuard&) = delete;
  HandlerGuard& operator=(const HandlerGuard&) = delete;

 private:
  Window* w_;
};

}  // namespace uicore
