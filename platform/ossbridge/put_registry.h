// Process-wide record of the library's state and of its puts: whether it is
// initialised, the progress of each put by handle, and the abort that
// OB_OSS_Unit sends to running puts. Shared by every thread that calls the
// library; it is never destroyed, so a put still running at exit touches
// nothing freed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace ossbridge {

enum PutState : unsigned { kRunning = 1, kSucceeded = 2, kFailed = 3 };

struct PutProgress {
  std::atomic<int64_t> transferred{0};
  std::atomic<int64_t> total{0};
  std::atomic<unsigned> state{kRunning};
};

// One put as its thread sees it; ends the put (as failed unless Succeeded
// was called) when it goes away.
class PutTicket {
 public:
  PutTicket(int handle, uint64_t generation, std::shared_ptr<PutProgress> progress);
  ~PutTicket();
  PutTicket(const PutTicket&) = delete;
  PutTicket& operator=(const PutTicket&) = delete;

  int handle() const { return handle_; }
  PutProgress& progress() { return *progress_; }
  // True once OB_OSS_Unit was called after this put began.
  bool Aborted() const;
  void Succeeded() { succeeded_ = true; }

 private:
  int handle_;
  uint64_t generation_;
  std::shared_ptr<PutProgress> progress_;
  bool succeeded_ = false;
};

class PutRegistry {
 public:
  static PutRegistry& Instance();

  void SetReady();
  // Aborts running puts and waits for them to end, at most `wait`.
  void AbortAll(std::chrono::milliseconds wait);

  // A new put with a fresh handle; null when the library is not initialised.
  std::unique_ptr<PutTicket> Begin();
  bool Read(int handle, unsigned& state, int64_t& transferred, int64_t& total) const;

 private:
  friend class PutTicket;
  PutRegistry() = default;
  void End(int handle, bool succeeded);
  uint64_t generation() const { return generation_.load(); }

  // Ended puts stay readable until this many newer ones have ended.
  static constexpr size_t kKeptEnded = 64;

  mutable std::mutex mutex_;
  std::condition_variable ended_;
  bool ready_ = false;
  std::atomic<uint64_t> generation_{0};
  int lastHandle_ = 0;
  size_t running_ = 0;
  std::map<int, std::shared_ptr<PutProgress>> puts_;
  std::deque<int> endedOrder_;
};

}  // namespace ossbridge
