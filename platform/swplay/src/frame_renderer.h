// The renderer thread: takes the newest decoded picture from the frame slot,
// converts and scales it with libswscale to BGRA at the display's requested
// size, hands it to the display under the frame lock and then tells the
// display and the size listener. It keeps the last picture, so a new display
// size renders it again.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "frame_slot.h"

struct SwsContext;
class VideoDisplayWinBase;
class OnVideoSizeChangedListener;

namespace swplay {

class DisplaySurface;

class FrameRenderer {
 public:
  FrameRenderer(unsigned id, std::shared_ptr<FrameSlot> frames, std::shared_ptr<DisplaySurface> surface,
                VideoDisplayWinBase* display, OnVideoSizeChangedListener* listener);
  ~FrameRenderer();
  // owner is kept alive while the thread runs. False when no thread can
  // be had.
  bool Start(std::shared_ptr<void> owner);
  // From now on no notification is made; the frame slot must be closed for
  // the thread to end.
  void Silence() { silenced_ = true; }
  void Join();

 private:
  void Main();
  bool Render(const AVFrame& picture, SWFrameTimes times);

  const unsigned id_;
  std::shared_ptr<FrameSlot> frames_;
  std::shared_ptr<DisplaySurface> surface_;
  VideoDisplayWinBase* const display_;
  OnVideoSizeChangedListener* const listener_;
  std::atomic<bool> silenced_{false};
  SwsContext* scaler_ = nullptr;
  std::vector<uint8_t> back_;
  std::thread thread_;
};

}  // namespace swplay
