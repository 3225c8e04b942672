// The socket of one start of a session and the means to interrupt it.
// The session thread connects, reads and closes; any thread may send
// (serialised by the send lock) or ask the session to stop.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace swplay {

class Link {
 public:
  Link();
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Session thread. Connects within the timeout; false when the address does
  // not resolve, nothing listens, or a stop came first.
  bool Connect(const std::string& host, uint16_t port, int receiveBufferBytes, std::chrono::milliseconds timeout);
  // Session thread. Waits until the socket is readable (true), or the
  // deadline passed or a stop came (false).
  bool WaitReadable(std::chrono::steady_clock::time_point deadline);
  // Session thread. Sleeps until the deadline; false when a stop came first.
  bool Sleep(std::chrono::steady_clock::time_point deadline);
  // Session thread. What one read gave: >0 bytes, 0 end, -1 error.
  long Read(char* buffer, size_t size);
  // Session thread. Drops the connection, so that sends fail from now on.
  void Close();

  // Session thread: the phone accepted the login, other threads may send.
  void SetLoggedIn();

  // Any thread: whole framed messages. False when not connected or broken,
  // or, unless beforeLogin, not logged in yet.
  bool Send(std::string_view bytes, bool beforeLogin = false);

  // Any thread.
  void RequestStop();
  bool stopping() const { return stopping_.load(); }

 private:
  // Polls the socket (when fd >= 0) and the wake descriptor.
  bool Poll(int fd, short events, std::chrono::steady_clock::time_point deadline);

  int wakeFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::mutex sendMutex_;
  int fd_ = -1;            // written by the session thread under sendMutex_
  bool loggedIn_ = false;  // under sendMutex_
};

}  // namespace swplay
