// Repaint requests from any thread, kept safe against the control's end: a
// handle shares a small link with its control; the control cuts the link
// when it is destroyed, after which a request through the handle does
// nothing. The request itself is a task on the UI loop that holds the link,
// never the control.
#pragma once

#include <memory>
#include <mutex>

namespace ui {

class Control;

class RepaintHandle {
 public:
  RepaintHandle() = default;
  // Any thread: asks the control for a repaint; many requests before the
  // paint make one. Nothing once the control is gone.
  void Invalidate() const;

 private:
  friend class Control;
  struct Link {
    std::mutex mutex;
    Control* control = nullptr;  // null once the control is destroyed
    bool posted = false;
  };
  explicit RepaintHandle(std::shared_ptr<Link> link) : link_(std::move(link)) {}
  std::shared_ptr<Link> link_;
};

}  // namespace ui
