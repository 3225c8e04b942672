// Add: any thread. Everything else: the session loop.
#include "outbox.h"

#include "swwire/framing.h"

namespace swplay {

namespace {
// A clipboard text's buffer is not kept once it is out.
constexpr size_t kKeptWritingBytes = 64 * 1024;
}  // namespace

Outbox::Added Outbox::Add(std::string bytes, Kind kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  Added added;
  if (!open_ || !takesInput_ || overflowed_) return added;
  if (kind == Kind::TouchMove && !queue_.empty() && queue_.back().kind == Kind::TouchMove) {
    queuedBytes_ -= queue_.back().bytes.size();
    queue_.pop_back();
  }
  if (queuedBytes_ + bytes.size() > kMaxWaitingBytes) {
    // The loop hears of it at once and lets the phone go.
    overflowed_ = true;
    added.wake = true;
    scheduled_ = true;
    return added;
  }
  queuedBytes_ += bytes.size();
  queue_.push_back({std::move(bytes), kind});
  added.queued = true;
  added.wake = !scheduled_;
  scheduled_ = true;
  return added;
}

void Outbox::Open() { Reset(true); }

void Outbox::AcceptInput() {
  std::lock_guard<std::mutex> lock(mutex_);
  takesInput_ = open_;
}

void Outbox::Close() { Reset(false); }

void Outbox::Reset(bool open) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    queuedBytes_ = 0;
    open_ = open;
    takesInput_ = false;
    overflowed_ = false;
    scheduled_ = false;
  }
  writing_ = std::string();
  offset_ = 0;
  waiting_ = false;
}

void Outbox::AddOwn(std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_) return;
  queuedBytes_ += bytes.size();
  queue_.push_back({std::move(bytes), Kind::Other});
}

Outbox::Flushed Outbox::Flush(int fd) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (overflowed_) return Flushed::NotDraining;
  }
  bool moved = false;
  Flushed result = Flushed::Drained;
  for (;;) {
    if (offset_ == writing_.size()) {
      std::deque<Entry> taken;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) {
          scheduled_ = false;
          break;
        }
        taken.swap(queue_);
        queuedBytes_ = 0;
      }
      // Everything that waits goes in one write, joined outside the lock so
      // that input calls never wait on the copy.
      offset_ = 0;
      if (taken.size() == 1) {
        writing_ = std::move(taken.front().bytes);
      } else {
        writing_.clear();
        for (const Entry& entry : taken) writing_ += entry.bytes;
      }
    }
    const long sent = swwire::SendWithoutWaiting(fd, std::string_view(writing_).substr(offset_));
    if (sent < 0) return Flushed::Broken;
    offset_ += size_t(sent);
    moved = moved || sent > 0;
    if (offset_ < writing_.size()) {
      std::lock_guard<std::mutex> lock(mutex_);
      scheduled_ = true;
      result = Flushed::Waiting;
      break;
    }
  }
  if (moved || !waiting_) movedAt_ = Clock::now();
  waiting_ = result == Flushed::Waiting;
  if (!waiting_ && writing_.capacity() > kKeptWritingBytes) {
    writing_ = std::string();
    offset_ = 0;
  }
  return result;
}

std::optional<Outbox::Clock::time_point> Outbox::StallDeadline() const {
  if (!waiting_) return std::nullopt;
  return movedAt_ + kStallLimit;
}

}  // namespace swplay
