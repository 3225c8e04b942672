/*
 * Fetches each group's phone list on up to four detached threads that share one Fetch through a
 * shared_ptr, so threads outliving the wait keep it alive. Each thread claims the next group index
 * under the lock, calls outside it, then stores its result and counts it finished. The caller
 * waits until every group finishes or the deadline passes, sets abandoned, and joins the fetched
 * lists in group order.
 */
#include "group_phone_lists.h"

#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Thread cap: with two groups only two threads start, since each thread loops over the groups that
// remain.
constexpr size_t kRequestsAtOnce = 4;

// Shared by the waiting thread and the request threads, which may outlive the wait.
struct Fetch {
  ListPhonesCall listPhones;
  std::vector<CString> groupIds;
  std::mutex lock;
  std::condition_variable finishedOne;
  std::vector<std::vector<tagPhoneInfo>> lists;
  std::vector<size_t> totals;
  std::vector<bool> fetched;
  size_t next = 0;
  size_t finished = 0;
  bool abandoned = false;
};

// A failed request still counts as finished, but its fetched flag stays false.
void FetchLists(const std::shared_ptr<Fetch>& fetch) {
  for (;;) {
    size_t group = 0;
    {
      std::lock_guard<std::mutex> hold(fetch->lock);
      if (fetch->abandoned || fetch->next >= fetch->groupIds.size()) return;
      group = fetch->next++;
    }
    std::vector<tagPhoneInfo> list;
    size_t total = 0;
    // Called without the lock so the other threads can claim and store meanwhile.
    const bool ok = fetch->listPhones(list, fetch->groupIds[group], total) != 0;
    {
      std::lock_guard<std::mutex> hold(fetch->lock);
      if (ok) {
        fetch->lists[group] = std::move(list);
        fetch->totals[group] = total;
        fetch->fetched[group] = true;
      }
      ++fetch->finished;
    }
    fetch->finishedOne.notify_all();
  }
}

}  // namespace

GroupPhoneLists FetchGroupPhoneLists(const std::vector<PhoneGroupInfo>& groups, std::chrono::milliseconds limit,
                                     ListPhonesCall listPhones) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  auto fetch = std::make_shared<Fetch>();
  fetch->listPhones = std::move(listPhones);
  for (const PhoneGroupInfo& group : groups) fetch->groupIds.push_back(group.id);
  fetch->lists.resize(groups.size());
  fetch->totals.resize(groups.size());
  fetch->fetched.resize(groups.size());
  size_t started = 0;
  for (; started < std::min(kRequestsAtOnce, groups.size()); ++started) {
    try {
      std::thread(FetchLists, fetch).detach();
    } catch (const std::system_error&) {
      // Threads already started loop through every remaining group, so a partial start still
      // covers them all.
      break;
    }
  }
  // No thread to spare: the lists are fetched here, without a bound.
  if (started == 0) FetchLists(fetch);

  GroupPhoneLists result;
  std::unique_lock<std::mutex> hold(fetch->lock);
  // The lock stays held until return, so a late thread's write waits and lands after the results
  // are read. With no groups, the predicate holds at once and complete is true.
  fetch->finishedOne.wait_until(hold, deadline, [&] { return fetch->finished == groups.size(); });
  fetch->abandoned = true;
  result.complete = fetch->finished == groups.size();
  size_t total = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    // Finishing is not enough: the request must also have succeeded.
    result.complete = result.complete && fetch->fetched[g];
    if (!fetch->fetched[g]) continue;
    total += fetch->lists[g].size();
    // For example, a reported total of 12000 against 9999 phones received sets cut.
    result.cut = result.cut || fetch->totals[g] > fetch->lists[g].size();
  }
  result.phones.reserve(total);
  for (size_t g = 0; g < groups.size(); ++g) {
    if (!fetch->fetched[g]) continue;
    auto& list = fetch->lists[g];
    result.phones.insert(result.phones.end(), std::make_move_iterator(list.begin()),
                         std::make_move_iterator(list.end()));
  }
  return result;
}
