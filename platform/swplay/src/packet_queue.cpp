// Push: session loop thread. Pop and HasPacket: the video thread.
// NotifyFormatChanged: the display's caller. Close: the player's stop.
#include "packet_queue.h"

namespace swplay {

// The wake-ups come after the lock is given back: a thread woken under it
// would only sleep again on the lock, a second switch for every frame.
bool PacketQueue::Push(Packet packet) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    if (packet.keyFrame) {
      packets_.clear();
      waitingForKeyFrame_ = false;
    } else if (waitingForKeyFrame_) {
      return false;
    } else if (packets_.size() >= kMaxPackets) {
      packets_.clear();
      waitingForKeyFrame_ = true;
      return true;
    }
    packets_.push_back(std::move(packet));
  }
  ready_.notify_one();
  return false;
}

void PacketQueue::NotifyFormatChanged() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    formatChanged_ = true;
  }
  ready_.notify_one();
}

PacketQueue::Next PacketQueue::Pop(Packet& packet) {
  std::unique_lock<std::mutex> lock(mutex_);
  ready_.wait(lock, [this] { return closed_ || !packets_.empty() || formatChanged_; });
  if (closed_) return Next::Closed;
  if (packets_.empty()) {
    formatChanged_ = false;
    return Next::FormatChanged;
  }
  packet = std::move(packets_.front());
  packets_.pop_front();
  return Next::Packet;
}

bool PacketQueue::HasPacket() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !packets_.empty();
}

void PacketQueue::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  packets_.clear();
  ready_.notify_all();
}

}  // namespace swplay
