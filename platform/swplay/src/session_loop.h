// The one thread that runs every data source's connection: an epoll loop
// over the sessions' sockets, their deadlines and tasks posted from other
// threads. Sessions share it, so a thousand phones in step cost a thousand
// sockets and nothing more (no thread or wake-up descriptor each).
//
// Process-wide and never destroyed. Everything but Post, Arm and
// InLoopThread runs on the loop thread.
#pragma once

#include <sys/epoll.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace swplay {

// What the loop calls back; held by the loop while it waits on the client.
class LoopClient {
 public:
  virtual ~LoopClient() = default;
  virtual void OnReady(int fd, uint32_t events) = 0;
  // A deadline set with Arm came; the client checks whether it still holds.
  virtual void OnDeadline() = 0;
};

class SessionLoop {
 public:
  using Clock = std::chrono::steady_clock;

  // The running loop, started on first use; null when its thread or
  // descriptors cannot be had (tried again at the next call).
  static SessionLoop* Get();

  // Any thread. Tasks run in the order posted.
  void Post(std::function<void()> task);
  bool InLoopThread() const { return std::this_thread::get_id() == threadId_; }

  // Loop thread. Watch fails (false) when the kernel refuses the descriptor.
  bool Watch(int fd, uint32_t events, std::shared_ptr<LoopClient> client);
  bool Modify(int fd, uint32_t events);
  void Unwatch(int fd);
  // Loop thread. Calls OnDeadline at or after when; a client may arm many
  // times and ignores the calls it no longer wants.
  void Arm(Clock::time_point when, std::shared_ptr<LoopClient> client);

 private:
  SessionLoop() = default;
  bool Open();
  void Main();
  void RunTasks();
  void RunDeadlines();
  int MillisToNextDeadline() const;

  int epollFd_ = -1;
  int wakeFd_ = -1;
  std::thread::id threadId_;
  std::mutex tasksMutex_;
  std::deque<std::function<void()>> tasks_;
  std::unordered_map<int, std::shared_ptr<LoopClient>> watched_;
  std::multimap<Clock::time_point, std::weak_ptr<LoopClient>> deadlines_;
};

}  // namespace swplay
