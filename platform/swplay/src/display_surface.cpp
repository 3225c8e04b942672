// Format and touches: the display's caller (the UI thread). HandOver: the
// video thread. Connect/Disconnect: the player's start and stop.
#include "display_surface.h"

#include "packet_queue.h"
#include "session.h"

namespace swplay {

// The queue is taken under the lock but notified after it is released, so linkMutex_ is not held
// while the queue reacts; with no player connected, or its queue gone, only the size is stored.
void DisplaySurface::SetFormat(Size size) {
  std::shared_ptr<PacketQueue> packets;
  {
    std::lock_guard<std::mutex> lock(linkMutex_);
    format_ = size;
    packets = packets_.lock();
  }
  if (packets) packets->NotifyFormatChanged();
}

DisplaySurface::Size DisplaySurface::Format() const {
  std::lock_guard<std::mutex> lock(linkMutex_);
  return format_;
}

void DisplaySurface::HandOver(FrameBuffer& back, Size frame, Size source, const SWFrameTimes& times) {
  // Swapping under the frame lock means a reader between LockFrame and UnlockFrame sees the old
  // buffer, times and sizes together; the swap moves pointers, not pixels.
  std::lock_guard<std::mutex> lock(frameLock_);
  front_.swap(back);
  frameTimes_ = times;
  frameWidth_ = frame.width;
  frameHeight_ = frame.height;
  sourceWidth_ = source.width;
  sourceHeight_ = source.height;
  hasPicture_ = true;
}

void DisplaySurface::Connect(std::weak_ptr<PacketQueue> packets, std::weak_ptr<Session> session) {
  std::lock_guard<std::mutex> lock(linkMutex_);
  packets_ = std::move(packets);
  session_ = std::move(session);
}

void DisplaySurface::Disconnect() {
  std::lock_guard<std::mutex> lock(linkMutex_);
  packets_.reset();
  session_.reset();
}

int DisplaySurface::Touch(int action, int count, const int* xs, const int* ys, const float* pressures) {
  std::shared_ptr<Session> session;
  {
    std::lock_guard<std::mutex> lock(linkMutex_);
    // Copied under the mutex and used outside it; SW_ERR_NOT_CONNECTED when no player is connected
    // or its session has ended.
    session = session_.lock();
  }
  return session ? session->SendTouch(action, count, xs, ys, pressures) : SW_ERR_NOT_CONNECTED;
}

}  // namespace swplay
