#include "local_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace nftest {
namespace {

// Port 0 lets the kernel choose and getsockname reads the choice back; with listen_now false the
// socket is bound but never listens.
int ListenOnFreePort(int& port, bool listen_now) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    throw std::runtime_error("cannot bind a local port");
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  if (listen_now && listen(fd, 16) != 0) throw std::runtime_error("cannot listen");
  return fd;
}

// Reads the rest of a request body announced by Content-Length, so that the
// handler sees the whole request.
void ReadDeclaredBody(int fd, std::string& request) {
  std::string lower;
  for (char c : request) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t end = lower.find("\r\n\r\n");
  const size_t at = lower.find("\r\ncontent-length:");
  // Gives up when the head is incomplete or holds no Content-Length; searching from CRLF keeps the
  // request line from matching.
  if (end == std::string::npos || at == std::string::npos || at > end) return;
  // With Expect: 100-continue the client waits for the server before sending its body, so reading
  // here would hang.
  if (lower.find("expect: 100-continue") != std::string::npos) return;
  // 17 is the length of CRLF plus "content-length:"; stoul skips the spaces before the number.
  const size_t length = std::stoul(lower.substr(at + 17));
  char buf[4096];
  // Example: a head whose blank line starts at 100, with length 10, needs 114 bytes in all, the 4
  // being the blank line.
  while (request.size() < end + 4 + length) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    request.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

HttpServer::HttpServer() = default;

void HttpServer::Start() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind the test server");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

HttpServer::~HttpServer() {
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string HttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = ListenOnFreePort(port_, true);
  if (handler_) thread_ = std::thread([this] { Serve(); });
}

RawServer::~RawServer() {
  // Set before the shutdown so the poll loop exits; Release frees any handler still held, letting
  // the join return.
  stopping_ = true;
  Release();
  shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  close(listener_);
}

std::string RawServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void RawServer::Release() {
  std::lock_guard guard(mutex_);
  released_ = true;
  released_cv_.notify_all();
}

void RawServer::HoldUntilReleased() {
  std::unique_lock lock(mutex_);
  released_cv_.wait(lock, [this] { return released_; });
}

bool RawServer::WaitReleased(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  return released_cv_.wait_for(lock, wait, [this] { return released_; });
}

std::string RawServer::LastRequest() {
  std::lock_guard guard(mutex_);
  return last_request_;
}

void RawServer::Serve() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // The 100 ms poll timeout lets the loop notice stopping_ even when no connection arrives.
    if (poll(&p, 1, 100) <= 0) continue;
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<size_t>(n));
    }
    ReadDeclaredBody(fd, head);
    {
      std::lock_guard guard(mutex_);
      last_request_ = head;
    }
    handler_(fd, head);
    close(fd);
  }
}

void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

int ClosedPort() {
  int port = 0;
  int fd = ListenOnFreePort(port, false);
  close(fd);
  return port;
}

}  // namespace nftest
