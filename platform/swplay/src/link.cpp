// Runs on the session thread, except Send and RequestStop (any thread).
#include "link.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "swwire/framing.h"

namespace swplay {

namespace {

int MillisUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count()) + 1;
}

}  // namespace

Link::Link() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Link::~Link() {
  Close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void Link::RequestStop() {
  stopping_ = true;
  const uint64_t one = 1;
  if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
}

bool Link::Poll(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (stopping_) return false;
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd, events, 0}};
    const int n = ::poll(fds, fd >= 0 ? 2 : 1, MillisUntil(deadline));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || stopping_) return false;
    if (n == 0) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      continue;
    }
    if (fd >= 0 && fds[1].revents) return true;
  }
}

bool Link::Connect(const std::string& host, uint16_t port, int receiveBufferBytes, std::chrono::milliseconds timeout) {
  Close();
  if (host.empty() || port == 0 || stopping_) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0 && !stopping_; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    if (receiveBufferBytes > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    bool ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS && Poll(fd, POLLOUT, deadline)) {
      int error = 0;
      socklen_t length = sizeof error;
      ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    if (!ok) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) return false;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A phone that stops reading must not hold a sending thread for long.
  const timeval sendTimeout{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
  std::lock_guard<std::mutex> lock(sendMutex_);
  fd_ = fd;
  return true;
}

bool Link::WaitReadable(std::chrono::steady_clock::time_point deadline) {
  return fd_ >= 0 && Poll(fd_, POLLIN, deadline);
}

bool Link::Sleep(std::chrono::steady_clock::time_point deadline) {
  Poll(-1, 0, deadline);
  return !stopping_;
}

long Link::Read(char* buffer, size_t size) { return fd_ >= 0 ? swwire::ReadSome(fd_, buffer, size) : -1; }

void Link::Close() {
  if (fd_ < 0) return;
  // Wakes a sender blocked on a full socket before taking its lock.
  ::shutdown(fd_, SHUT_RDWR);
  std::lock_guard<std::mutex> lock(sendMutex_);
  ::close(fd_);
  fd_ = -1;
  loggedIn_ = false;
}

void Link::SetLoggedIn() {
  std::lock_guard<std::mutex> lock(sendMutex_);
  loggedIn_ = true;
}

bool Link::Send(std::string_view bytes, bool beforeLogin) {
  std::lock_guard<std::mutex> lock(sendMutex_);
  return fd_ >= 0 && (loggedIn_ || beforeLogin) && swwire::SendAll(fd_, bytes);
}

}  // namespace swplay
