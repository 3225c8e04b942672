// In-process servers on 127.0.0.1 for Netfetch's tests: a cpp-httplib server
// on a free port, and a raw socket whose conversation the test writes itself
// (to see header bytes in order, or to stall and stay silent on purpose).
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace nftest {

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  httplib::Server& routes() { return server_; }
  // Starts listening; call after the routes are set.
  void Start();
  std::string Url(const std::string& path) const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Listens on a free port. Without a handler it never accepts, so a client's
// connection completes in the kernel and then hears nothing. With one, each
// connection's request head (up to the blank line) is passed to the handler
// with the socket; the handler writes what it likes.
class RawServer {
 public:
  using Handler = std::function<void(int fd, const std::string& request)>;
  explicit RawServer(Handler handler = nullptr);
  ~RawServer();
  std::string Url(const std::string& path) const;
  // Unblocks handlers waiting in HoldUntilReleased.
  void Release();
  void HoldUntilReleased();
  // Waits at most `wait`; true once released.
  bool WaitReleased(std::chrono::milliseconds wait);
  // The last request received.
  std::string LastRequest();

 private:
  void Serve();
  int listener_ = -1;
  int port_ = 0;
  Handler handler_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
  std::string last_request_;
};

// Writes all bytes to a socket, ignoring a peer that went away.
void SendAll(int fd, const std::string& bytes);

// An unused local port: nothing listens there.
int ClosedPort();

}  // namespace nftest
