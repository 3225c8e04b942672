// The state behind a VideoDisplayWinBase: the requested frame size, the
// newest frame (front buffer, under the frame lock) and the links to the
// player that renders into it (its packet queue, for size changes) and to
// the session that takes its touches.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "frame_buffer.h"
#include "swplay/video_display.h"

namespace swplay {

class PacketQueue;
class Session;

class DisplaySurface {
 public:
  struct Size {
    int width = 0;
    int height = 0;
  };

  // Any thread.
  void SetFormat(Size size);
  Size Format() const;

  // The frame lock: readers hold it around the buffer; HandOver takes it
  // only to swap buffers.
  void LockFrame() { frameLock_.lock(); }
  void UnlockFrame() { frameLock_.unlock(); }
  uint8_t* FrameData() { return front_.empty() ? nullptr : front_.data(); }
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  bool HasPicture() const { return hasPicture_; }
  int SourceWidth() const { return sourceWidth_; }
  int SourceHeight() const { return sourceHeight_; }

  // Video thread: the finished frame in back becomes the front buffer;
  // back receives the old one for reuse.
  void HandOver(FrameBuffer& back, Size frame, Size source, const SWFrameTimes& times);
  // Under the frame lock.
  SWFrameTimes FrameTimes() const { return frameTimes_; }

  // The player's start and stop.
  void Connect(std::weak_ptr<PacketQueue> packets, std::weak_ptr<Session> session);
  void Disconnect();
  // Any thread: a touch for the connected session.
  int Touch(int action, int count, const int* xs, const int* ys, const float* pressures);

 private:
  mutable std::mutex linkMutex_;  // guards format_, packets_, session_
  Size format_;
  std::weak_ptr<PacketQueue> packets_;
  std::weak_ptr<Session> session_;

  std::mutex frameLock_;
  FrameBuffer front_;
  SWFrameTimes frameTimes_;  // under frameLock_
  std::atomic<int> frameWidth_{0};
  std::atomic<int> frameHeight_{0};
  std::atomic<int> sourceWidth_{0};
  std::atomic<int> sourceHeight_{0};
  std::atomic<bool> hasPicture_{false};
};

}  // namespace swplay
