// The socket of one start of a session. Only the loop thread touches it:
// it opens, reads, writes (through the session's outbox) and closes it. Any
// thread may ask the session to stop.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <string>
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
  // Loop thread. Drops the connection.
  void Close();
  int fd() const { return fd_; }

  // Any thread; the loop thread then closes the link.
  void RequestStop() { stopping_ = true; }
  bool stopping() const { return stopping_.load(); }

 private:
  std::atomic<bool> stopping_{false};
  int fd_ = -1;
};

}  // namespace swplay
