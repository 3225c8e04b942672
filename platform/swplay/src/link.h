// The socket of one start of a session. The loop thread opens, reads and
// closes it; any thread may send (serialised by the send lock) or ask the
// session to stop.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace swplay {

struct Address {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

// The addresses of host and port, numeric ones without asking a resolver;
// empty when the name does not resolve.
std::vector<Address> ResolveAddresses(const std::string& host, uint16_t port);

class Link {
 public:
  Link() = default;
  ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  enum class Begin { Connected, InProgress, Failed };
  // Loop thread. Starts connecting to address without blocking; the socket
  // is fd() from now on.
  Begin StartConnect(const Address& address, int receiveBufferBytes);
  // Loop thread. Once connected at once or writable: whether it is
  // connected; it then sets the socket up for the session.
  bool FinishConnect();
  // Loop thread. What one read gave: >0 bytes, 0 end, -1 error, -2 nothing
  // there yet.
  long Read(char* buffer, size_t size);
  // Loop thread. Drops the connection, so that sends fail from now on.
  void Close();
  int fd() const { return fd_; }

  // Loop thread: the phone accepted the login, other threads may send.
  void SetLoggedIn();

  // Any thread: whole framed messages. False when not connected or broken,
  // or, unless beforeLogin, not logged in yet.
  bool Send(std::string_view bytes, bool beforeLogin = false);

  // Any thread; the loop thread then closes the link.
  void RequestStop() { stopping_ = true; }
  bool stopping() const { return stopping_.load(); }

 private:
  std::atomic<bool> stopping_{false};
  std::mutex sendMutex_;
  int fd_ = -1;            // written by the loop thread under sendMutex_
  bool loggedIn_ = false;  // under sendMutex_
};

}  // namespace swplay
