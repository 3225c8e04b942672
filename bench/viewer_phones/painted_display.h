// Displays painted the way the viewer paints its video view: a frame's
// notification (on an SDK thread) asks one UI thread for a paint, paints of
// one display coalesce, and a paint copies the frame into the window's
// bitmap. Each paint reads the capture time painted into the frame and
// records the frame's age and the time it spent in each stage.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "swplay/swplay.h"

namespace viewerbench {

// One frame's way from the phone to the screen, in ms.
struct Stages {
  double wire = 0;      // captured -> last byte read by the SDK (phone draws, encodes, sends)
  double queued = 0;    // read -> decoding begins (packet queue, video thread's wake-up)
  double decode = 0;    // decoding
  double handOver = 0;  // decoded -> scaling begins (on the video thread)
  double scale = 0;     // scaling
  double paint = 0;     // handed to the display -> painted (UI wake-up, copy)
  double total = 0;     // captured -> painted
};

class PaintedDisplay;

// The UI thread all displays share.
class UiThread {
 public:
  UiThread();
  ~UiThread();
  // Any thread; ignored once stopped.
  void Request(PaintedDisplay* display);
  // Ends the thread; requests still queued are dropped.
  void Stop();
  // The thread's id, once it runs.
  pid_t threadId() const { return threadId_; }

 private:
  void Main();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<PaintedDisplay*> requests_;
  bool stopping_ = false;
  std::atomic<pid_t> threadId_{0};
  std::thread thread_;
};

class PaintedDisplay : public VideoDisplayWinBase {
 public:
  PaintedDisplay(UiThread& ui, int nativeHeight) : ui_(ui), nativeHeight_(nativeHeight) {}
  // SDK thread.
  void OnFrameReady() override;
  // UI thread.
  void Paint();

  std::optional<int64_t> firstPaintMicros();
  // The player's video thread, once it has shown a frame.
  pid_t videoThreadId() const { return videoThreadId_; }
  // Starts (clearing what was kept) or stops keeping frames.
  void Record(bool on);
  std::vector<Stages> frames();

 private:
  UiThread& ui_;
  const int nativeHeight_;
  std::atomic<bool> paintRequested_{false};
  std::atomic<pid_t> videoThreadId_{0};
  std::vector<uint8_t> bitmap_;  // the window's, UI thread only
  uint32_t lastStamp_ = 0;       // UI thread only
  std::mutex mutex_;             // guards what follows
  std::optional<int64_t> firstPaint_;
  std::vector<Stages> frames_;
  bool recording_ = false;
};

}  // namespace viewerbench
