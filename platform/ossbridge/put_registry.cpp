/*
 * Each put gets a ticket holding its handle, the abort generation current when it began, and a
 * progress record shared with the handle map. The ticket's destructor reports the outcome back
 * through End. AbortAll raises the generation so every earlier ticket reads as aborted, then waits
 * on the count of running puts, which Begin raises and End lowers. Ended puts stay readable until
 * enough newer ones have ended.
 */
#include "put_registry.h"

#include <climits>

namespace ossbridge {

PutTicket::PutTicket(int handle, uint64_t generation, std::shared_ptr<PutProgress> progress)
    : handle_(handle), generation_(generation), progress_(std::move(progress)) {}

PutTicket::~PutTicket() { PutRegistry::Instance().End(handle_, succeeded_); }

bool PutTicket::Aborted() const { return PutRegistry::Instance().generation() != generation_; }

PutRegistry& PutRegistry::Instance() {
  static PutRegistry* const registry = new PutRegistry();
  return *registry;
}

void PutRegistry::SetReady() {
  std::lock_guard lock(mutex_);
  ready_ = true;
}

void PutRegistry::AbortAll(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  ready_ = false;
  ++generation_;
  // Each End lowers running_ and notifies, so this returns once the last put ends or the wait runs
  // out.
  ended_.wait_for(lock, wait, [this] { return running_ == 0; });
}

std::unique_ptr<PutTicket> PutRegistry::Begin() {
  std::lock_guard lock(mutex_);
  if (!ready_) return nullptr;
  do {
    // Wraps from INT_MAX back to 1 and skips any handle still held in puts_, so handles stay
    // positive and unique among readable puts.
    lastHandle_ = lastHandle_ == INT_MAX ? 1 : lastHandle_ + 1;
  } while (puts_.count(lastHandle_) != 0);
  auto progress = std::make_shared<PutProgress>();
  puts_[lastHandle_] = progress;
  ++running_;
  return std::make_unique<PutTicket>(lastHandle_, generation_.load(), std::move(progress));
}

void PutRegistry::End(int handle, bool succeeded) {
  std::lock_guard lock(mutex_);
  if (auto it = puts_.find(handle); it != puts_.end())
    it->second->state = succeeded ? kSucceeded : kFailed;
  endedOrder_.push_back(handle);
  while (endedOrder_.size() > kKeptEnded) {
    puts_.erase(endedOrder_.front());
    endedOrder_.pop_front();
  }
  --running_;
  ended_.notify_all();
}

bool PutRegistry::Read(int handle, unsigned& state, int64_t& transferred, int64_t& total) const {
  std::lock_guard lock(mutex_);
  auto it = puts_.find(handle);
  if (it == puts_.end()) {
    state = 0;
    transferred = total = 0;
    return false;
  }
  state = it->second->state;
  transferred = it->second->transferred;
  total = it->second->total;
  return true;
}

}  // namespace ossbridge
