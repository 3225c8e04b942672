// Runs on: any thread for Invalidate; the posted task on the UI thread.
#include "ui/repaint_handle.h"

#include "ui/control.h"
#include "uicore/dispatch.h"

namespace ui {

void RepaintHandle::Invalidate() const {
  if (!link_) return;
  {
    std::lock_guard<std::mutex> hold(link_->mutex);
    if (!link_->control || link_->posted) return;
    link_->posted = true;
  }
  const bool queued = uicore::PostTask([link = link_] {
    Control* control = nullptr;
    {
      std::lock_guard<std::mutex> hold(link->mutex);
      link->posted = false;
      control = link->control;
    }
    // The control is destroyed only on this thread, so it lives through the call.
    if (control) control->update();
  });
  if (!queued) {
    // No UI loop (yet or any more): the next request tries again.
    std::lock_guard<std::mutex> hold(link_->mutex);
    link_->posted = false;
  }
}

}  // namespace ui
