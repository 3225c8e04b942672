// Push: decoder thread. Wait: renderer thread. NotifyFormatChanged: the
// display's caller. Close: the player's stop.
#include "frame_slot.h"

namespace swplay {

void FrameSlot::Push(FramePtr frame, const SWFrameTimes& times) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  pending_ = std::move(frame);
  pendingTimes_ = times;
  ready_.notify_one();
}

void FrameSlot::NotifyFormatChanged() {
  std::lock_guard<std::mutex> lock(mutex_);
  formatChanged_ = true;
  ready_.notify_one();
}

void FrameSlot::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  pending_.reset();
  ready_.notify_all();
}

bool FrameSlot::Wait(FramePtr& frame, SWFrameTimes& times) {
  std::unique_lock<std::mutex> lock(mutex_);
  ready_.wait(lock, [this] { return closed_ || pending_ || formatChanged_; });
  if (closed_) return false;
  if (pending_) times = pendingTimes_;
  frame = std::move(pending_);
  formatChanged_ = false;
  return true;
}

}  // namespace swplay
