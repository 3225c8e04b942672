// Runs on httplib's worker threads: one connection per call of
// process_and_close_socket, its requests handled in turn on that thread.
#include "api_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace cloudsim {

namespace {

// Waits up to sec seconds plus usec microseconds for the events, so 5 s and 250000 µs give a 5250
// ms poll. A hangup or an error also counts as ready, and the recv or send that follows reports
// it. An interrupted poll is restarted with the whole timeout.
bool WaitFor(int sock, short events, time_t sec, time_t usec) {
  pollfd p{sock, events, 0};
  const int timeout_ms = int(sec * 1000 + usec / 1000);
  int rc;
  do {
    rc = ::poll(&p, 1, timeout_ms);
  } while (rc < 0 && errno == EINTR);
  return rc > 0 && (p.revents & (events | POLLHUP | POLLERR));
}

// Fills ip and port from an IPv4 or IPv6 address. For any other family, ip becomes empty because
// text starts zeroed, and port keeps its earlier value.
void Address(const sockaddr_storage& addr, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  }
  ip = text;
}

// The stream for one connection. Reads and writes go straight to the socket with the server's
// timeouts. prefix and dropped are set from a route through t_current, on the same thread.
class FaultableStream : public httplib::Stream {
 public:
  FaultableStream(int sock, time_t rsec, time_t rusec, time_t wsec, time_t wusec)
      : sock_(sock), rsec_(rsec), rusec_(rusec), wsec_(wsec), wusec_(wusec) {}

  bool is_readable() const override { return WaitFor(sock_, POLLIN, rsec_, rusec_); }
  bool is_writable() const override { return WaitFor(sock_, POLLOUT, wsec_, wusec_); }

  ssize_t read(char* ptr, size_t size) override {
    if (!is_readable()) return -1;
    ssize_t n;
    do {
      n = ::recv(sock_, ptr, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  ssize_t write(const char* ptr, size_t size) override {
    // Once dropped, every write fails, so no answer goes out and the connection loop ends.
    if (dropped) return -1;
    if (!prefix.empty()) {
      // Queued bytes are sent whole before the first answer bytes. Clearing after the move makes
      // sure prefix is empty, so they go out only once.
      const std::string pending = std::move(prefix);
      prefix.clear();
      if (!SendAll(pending.data(), pending.size())) return -1;
    }
    if (!is_writable()) return -1;
    ssize_t n;
    do {
      n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) Address(addr, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) Address(addr, ip, port);
  }
  socket_t socket() const override { return sock_; }

  std::string prefix;
  bool dropped = false;

 private:
  // Loops over partial sends until everything is out. write, by contrast, returns whatever a
  // single send managed and leaves the rest to its caller.
  bool SendAll(const char* data, size_t size) {
    while (size > 0) {
      if (!is_writable()) return false;
      const ssize_t n = ::send(sock_, data, size, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= size_t(n);
    }
    return true;
  }

  int sock_;
  time_t rsec_, rusec_, wsec_, wusec_;
};

// The stream of the connection this thread is serving. It is null outside
// process_and_close_socket, and there the static hooks do nothing.
thread_local FaultableStream* t_current = nullptr;

}  // namespace

// Replaces the default task queue with a pool of 32 threads, each serving one connection at a
// time.
ApiHttpServer::ApiHttpServer() {
  // Several preview workers and delayed answers may hold threads at once.
  new_task_queue = [] { return new httplib::ThreadPool(32); };
}

// Appends, so several calls during one request are all sent, in call order.
void ApiHttpServer::WriteBeforeAnswer(const std::string& bytes) {
  if (t_current) t_current->prefix += bytes;
}

void ApiHttpServer::DropConnection() {
  if (t_current) t_current->dropped = true;
}

bool ApiHttpServer::process_and_close_socket(socket_t sock) {
  // Headers and body go out in separate writes; do not hold the second back.
  const int on = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  FaultableStream stream(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_);
  t_current = &stream;
  bool ok = false;
  // Counts the requests this connection may still carry. left == 1 marks the last one, so
  // process_request answers it as closing.
  size_t left = keep_alive_max_count_;
  while (left > 0 && svr_sock_ != INVALID_SOCKET && !stream.dropped) {
    // Wait for the next request of a kept-alive connection, in short slices
    // so a stopping server is noticed at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    bool ready = false;
    while (svr_sock_ != INVALID_SOCKET && std::chrono::steady_clock::now() < deadline)
      if ((ready = WaitFor(sock, POLLIN, 0, 100000))) break;
    // No request came within the keep-alive timeout, or the server stopped, so the connection
    // ends.
    if (!ready) break;
    bool closed = false;
    ok = process_request(stream, left == 1, closed, {});
    if (!ok || closed) break;
    --left;
  }
  // Cleared before the stream leaves scope, so no later hook on this thread reaches it.
  t_current = nullptr;
  if (stream.dropped) {
    // Reset rather than close gracefully: the client sees the connection die.
    linger hard{1, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  } else {
    ::shutdown(sock, SHUT_RDWR);
  }
  ::close(sock);
  // The result of the last request processed, or false when none arrived.
  return ok;
}

}  // namespace cloudsim
