// Counts how the phones in step came out of their first connection, so the
// viewer can say how many could not be joined. Each phone gets a listener of
// its own that settles once: joined at its first onConnected, not joined
// when its session ends before that. Every other notification is ignored.
//
// Threads: the listeners are called on the SDK's threads; the report runs
// on the thread of the last phone to settle.
#pragma once

#include <swplay/swplay.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace skylet {

class SyncJoinTally {
 public:
  // report(notJoined) is called once all phones settled, if any failed.
  SyncJoinTally(size_t phones, std::function<void(int notJoined)> report);
  ~SyncJoinTally();

  // The listener of the next phone; owned by the tally, which must outlive
  // the phone's session.
  SWDataSourceListener* AddPhone();

 private:
  class PhoneListener;
  void Settle(bool joined);

  std::function<void(int)> report_;
  std::vector<std::unique_ptr<PhoneListener>> listeners_;
  std::atomic<size_t> pending_;
  std::atomic<int> notJoined_{0};
};

}  // namespace skylet
