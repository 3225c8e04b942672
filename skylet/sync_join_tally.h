// Listens to the phones in step for the window: counts how they came out of
// their first connection, so the viewer can say how many could not be
// joined, and tells when a joined phone was let go for not taking input.
// Each phone gets a listener of its own that settles once: joined at its
// first onConnected, not joined when its session ends before that. Every
// other notification is ignored.
//
// Threads: the listeners are called on the SDK's threads; the reports run
// on the thread of the notification that causes them.
#pragma once

#include <swplay/swplay.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace skylet {

class SyncJoinTally {
 public:
  // report(notJoined) is called once all phones settled, if any failed;
  // letGo(phone) when the phone (its place in AddPhone's order) stopped
  // taking input and its session ended.
  SyncJoinTally(size_t phones, std::function<void(int notJoined)> report, std::function<void(size_t phone)> letGo);
  ~SyncJoinTally();

  // The listener of the next phone; owned by the tally, which must outlive
  // the phone's session.
  SWDataSourceListener* AddPhone();

 private:
  class PhoneListener;
  void Settle(bool joined);

  std::function<void(int)> report_;
  std::function<void(size_t)> letGo_;
  std::vector<std::unique_ptr<PhoneListener>> listeners_;
  std::atomic<size_t> pending_;
  std::atomic<int> notJoined_{0};
};

}  // namespace skylet
