// Main and the loop-thread calls run on the loop thread; Get and Post on any.
#include "session_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace swplay {

// The loop is created under a function-local mutex, so racing first calls get one loop. A loop
// whose Open fails is deleted and `running` stays null, so the next call tries again.
SessionLoop* SessionLoop::Get() {
  static std::mutex mutex;
  static SessionLoop* running = nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  if (running) return running;
  auto* loop = new SessionLoop();
  if (!loop->Open()) {
    delete loop;
    return nullptr;
  }
  running = loop;
  return running;
}

bool SessionLoop::Open() {
  epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
  // Non-blocking, so Main's read of it never stalls. Post writes to it to end the loop's wait.
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.fd = wakeFd_;
  bool ok = epollFd_ >= 0 && wakeFd_ >= 0 && ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &wake) == 0;
  if (ok) {
    try {
      std::thread thread([this] { Main(); });
      threadId_ = thread.get_id();
      thread.detach();
    } catch (const std::system_error&) {
      ok = false;
    }
  }
  // On failure both descriptors are closed here; Get then deletes the object.
  if (!ok) {
    if (epollFd_ >= 0) ::close(epollFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
  }
  return ok;
}

void SessionLoop::Post(std::function<void()> task) {
  bool first = false;
  {
    // `first` is decided under the same lock that RunTasks uses to take the queue. A Post that
    // finds the queue empty is the one that must wake the loop.
    std::lock_guard<std::mutex> lock(tasksMutex_);
    first = tasks_.empty();
    tasks_.push_back(std::move(task));
  }
  // Tasks behind the first find the loop already woken: one input to many
  // phones costs one wake-up.
  if (!first) return;
  const uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
}

bool SessionLoop::Watch(int fd, uint32_t events, std::shared_ptr<LoopClient> client) {
  epoll_event e{};
  e.events = events;
  e.data.fd = fd;
  if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &e) != 0) return false;
  // The client is stored only after the kernel accepted the descriptor. Main finds it again
  // through `data.fd`.
  watched_[fd] = std::move(client);
  return true;
}

bool SessionLoop::Modify(int fd, uint32_t events) {
  epoll_event e{};
  e.events = events;
  e.data.fd = fd;
  // Replaces the whole event mask; the client stored by Watch stays.
  return ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &e) == 0;
}

void SessionLoop::Unwatch(int fd) {
  // Erasing drops the loop's reference to the client. An unknown descriptor is ignored and never
  // reaches epoll_ctl.
  if (watched_.erase(fd)) ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
}

void SessionLoop::Arm(Clock::time_point when, std::shared_ptr<LoopClient> client) {
  // A weak reference: a pending deadline does not keep its client alive. The multimap allows equal
  // times.
  deadlines_.emplace(when, std::move(client));
}

int SessionLoop::MillisToNextDeadline() const {
  if (deadlines_.empty()) return -1;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadlines_.begin()->first - Clock::now());
  // Return -1 makes epoll wait with no timeout. Example: a deadline 2.4 ms away truncates to 2,
  // and the +1 gives 3, so the wait never ends before the deadline. Overdue gives 0, and the wait
  // is capped at 60 s.
  return left.count() < 0 ? 0 : int(std::min<int64_t>(left.count() + 1, 60'000));
}

void SessionLoop::RunTasks() {
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(tasksMutex_);
    // Tasks run outside the lock, so a task may Post. Such a Post finds the queue empty and wakes
    // the next wait at once.
    tasks.swap(tasks_);
  }
  for (auto& task : tasks) task();
}

void SessionLoop::RunDeadlines() {
  const auto now = Clock::now();
  while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
    std::shared_ptr<LoopClient> client = deadlines_.begin()->second.lock();
    // Erased before the call, so OnDeadline may Arm again. A client already gone is skipped.
    deadlines_.erase(deadlines_.begin());
    if (client) client->OnDeadline();
  }
}

void SessionLoop::Main() {
  std::vector<epoll_event> events(256);
  for (;;) {
    const int n = ::epoll_wait(epollFd_, events.data(), int(events.size()), MillisToNextDeadline());
    // An interrupted wait gives n < 0, skips the event loop and still runs tasks and deadlines.
    // Any other failure retries the wait.
    if (n < 0 && errno != EINTR) continue;
    for (int i = 0; i < n; ++i) {
      const int fd = events[size_t(i)].data.fd;
      if (fd == wakeFd_) {
        uint64_t count = 0;
        (void)!::read(wakeFd_, &count, sizeof count);
        continue;
      }
      // Looked up per event: an earlier one may have closed this descriptor.
      auto found = watched_.find(fd);
      if (found == watched_.end()) continue;
      // The copy keeps the client alive through OnReady even if the call unwatches itself.
      std::shared_ptr<LoopClient> client = found->second;
      client->OnReady(fd, events[size_t(i)].events);
    }
    RunTasks();
    RunDeadlines();
  }
}

}  // namespace swplay
