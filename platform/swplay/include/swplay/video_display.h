// The surface a player decodes into. A window's video control derives from
// it: it asks for a frame size with setDstFormat, reads the newest frame
// between lockFrameBuffer and unlockFrameBuffer, and overrides the two
// notifications, which come on SDK threads.
#pragma once

#include <cstdint>
#include <memory>

#include "swplay/sw_export.h"

namespace swplay {
class DisplaySurface;
}

// When a frame passed the player's stages, in microseconds of the steady
// (monotonic) clock: its last byte read from the phone, its decoding begun
// and done, its scaling begun, and its picture handed to the display.
struct SWFrameTimes {
  int64_t received = 0;
  int64_t decodeStart = 0;
  int64_t decoded = 0;
  int64_t scaleStart = 0;
  int64_t scaled = 0;
};

class SWPLAY_API VideoDisplayWinBase {
 public:
  VideoDisplayWinBase();
  // Stop the player before the display goes away.
  virtual ~VideoDisplayWinBase();
  VideoDisplayWinBase(const VideoDisplayWinBase&) = delete;
  VideoDisplayWinBase& operator=(const VideoDisplayWinBase&) = delete;

  // The phone turned: 0 portrait, odd values landscape.
  virtual void OnOrientationChanged(int orientation) {}
  // A new frame is in the frame buffer.
  virtual void OnFrameReady() {}

  // Frames from now on are width x height, 4 bytes a pixel (B, G, R, A);
  // format -1 is that format. The last frame is rendered again at the new
  // size. A size <= 0 means the video's own size. Returns 0, -1 for another
  // format or a size over 8192.
  int setDstFormat(int format, int width, int height, int flags);
  bool havePic() const;
  void lockFrameBuffer();
  void unlockFrameBuffer();
  // Valid between lockFrameBuffer and unlockFrameBuffer: rows of
  // getFrameWidth() pixels, no padding.
  uint8_t* getFrameBuffer();
  int getFrameWidth() const;
  int getFrameHeight() const;
  // The frame's way through the player; valid like the buffer.
  SWFrameTimes getFrameTimes() const;
  // The phone's video size (the level's size); 0 before the first frame.
  int getSrcWidth() const;
  int getSrcHeight() const;

  // A touch on the display, in video coordinates: sent to the data source
  // of the player showing on it. SWSendResult values.
  int OnTouchEvent(int action, int count, const int* xs, const int* ys, const float* pressures);

 private:
  friend class SWPlayer;
  std::shared_ptr<swplay::DisplaySurface> surface_;
};
