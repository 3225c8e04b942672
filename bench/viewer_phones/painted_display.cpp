// OnFrameReady: SDK threads. Paint and the UI thread's loop: the UI thread.
// The rest: the driver's thread.
#include "painted_display.h"

#include <chrono>
#include <cstring>

#include "phones/time_strip.h"
#include "thread_cpu.h"

namespace viewerbench {

namespace {

int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Between two steady-clock readings whose low 32 bits alone may be known.
double MsBetween(int64_t from, int64_t to) { return double(int32_t(uint32_t(to) - uint32_t(from))) / 1000.0; }

}  // namespace

// The thread starts here and runs Main; thread_ is declared last, so the mutex, condition and
// queue exist before Main uses them.
UiThread::UiThread() : thread_([this] { Main(); }) {}

UiThread::~UiThread() { Stop(); }

void UiThread::Request(PaintedDisplay* display) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return;
  requests_.push_back(display);
  wake_.notify_one();
}

void UiThread::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    requests_.clear();
    wake_.notify_one();
  }
  // The joinable check turns a second Stop, such as the destructor's after an explicit Stop, into
  // a no-op.
  if (thread_.joinable()) thread_.join();
}

void UiThread::Main() {
  threadId_ = CurrentThreadId();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // The lock is held only while a request is taken. Paint runs unlocked, so Request from SDK
    // threads never waits on a paint. Requests are served in arrival order.
    wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
    if (stopping_) return;
    PaintedDisplay* display = requests_.front();
    requests_.pop_front();
    lock.unlock();
    display->Paint();
    lock.lock();
  }
}

void PaintedDisplay::OnFrameReady() {
  videoThreadId_ = CurrentThreadId();
  // One paint request at a time: a paint shows the newest frame anyway.
  if (!paintRequested_.exchange(true)) ui_.Request(this);
}

void PaintedDisplay::Paint() {
  // The flag is cleared before the frame is read, so a frame arriving during this paint asks for
  // another paint instead of being skipped.
  paintRequested_ = false;
  // The frame is copied under the SDK's lock, which is released before the stamp is decoded, so
  // the SDK's buffer is held only for the copy.
  lockFrameBuffer();
  const uint8_t* frame = getFrameBuffer();
  const int width = getFrameWidth(), height = getFrameHeight();
  const SWFrameTimes times = getFrameTimes();
  if (frame) bitmap_.assign(frame, frame + size_t(width) * size_t(height) * 4);
  unlockFrameBuffer();
  if (!frame) return;
  const uint32_t stamp =
      simphones::ReadTimeStrip(bitmap_.data(), width, height, simphones::kTimeStripRows, nativeHeight_);
  const int64_t painted = SteadyMicros();
  if (stamp == lastStamp_) return;  // the same frame again, at a new size
  lastStamp_ = stamp;
  Stages stages;
  // The stamp holds only 32 bits of microseconds, so each difference is taken on the low 32 bits
  // and read as signed; this holds for gaps within about ±35 minutes.
  stages.wire = MsBetween(stamp, times.received);
  stages.queued = MsBetween(times.received, times.decodeStart);
  stages.decode = MsBetween(times.decodeStart, times.decoded);
  stages.handOver = MsBetween(times.decoded, times.scaleStart);
  stages.scale = MsBetween(times.scaleStart, times.scaled);
  stages.paint = MsBetween(times.scaled, painted);
  stages.total = MsBetween(stamp, painted);
  std::lock_guard<std::mutex> lock(mutex_);
  // The first painted frame is noted even while recording is off, so time to first frame does not
  // depend on Record.
  if (!firstPaint_) firstPaint_ = painted;
  if (recording_) frames_.push_back(stages);
}

std::optional<int64_t> PaintedDisplay::firstPaintMicros() {
  std::lock_guard<std::mutex> lock(mutex_);
  return firstPaint_;
}

void PaintedDisplay::Record(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  recording_ = on;
  if (on) frames_.clear();
}

std::vector<Stages> PaintedDisplay::frames() {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

}  // namespace viewerbench
