// The hand-over from the decoder thread to the renderer thread: one decoded
// frame, newest wins, plus the news that the display wants another size.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "swplay/video_display.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace swplay {

struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

class FrameSlot {
 public:
  // Decoder thread. Replaces a frame the renderer has not taken yet.
  void Push(FramePtr frame, const SWFrameTimes& times);
  // Any thread (the display's setDstFormat).
  void NotifyFormatChanged();
  void Close();
  // Renderer thread. Waits for a frame or a format change; frame stays empty
  // for a format change alone. False once closed.
  bool Wait(FramePtr& frame, SWFrameTimes& times);

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  FramePtr pending_;
  SWFrameTimes pendingTimes_;
  bool formatChanged_ = false;
  bool closed_ = false;
};

}  // namespace swplay
