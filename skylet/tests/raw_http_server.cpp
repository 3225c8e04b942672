/*
 * Runs a loopback HTTP server on its own thread that takes one connection at a time. For each
 * connection it reads the request until the head and its Content-Length body have arrived, logs it
 * under a mutex, sends back the handler's bytes and closes. The constructor binds an ephemeral
 * port and starts the thread; the destructor sets the stop flag and shuts the listener down before
 * joining.
 */
#include "raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <cstdlib>

namespace skylettest {
namespace {

// Reads one request: the head, then as many body bytes as Content-Length says.
std::string ReadRequest(int fd) {
  std::string data;
  char buffer[4096];
  size_t wanted = std::string::npos;
  while (data.size() < wanted) {
    pollfd p{fd, POLLIN, 0};
    // Gives up after 5 s of silence or when the peer closes, returning whatever came.
    if (poll(&p, 1, 5000) <= 0) break;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    data.append(buffer, size_t(n));
    const size_t headEnd = data.find("\r\n\r\n");
    if (wanted == std::string::npos && headEnd != std::string::npos) {
      size_t length = 0;
      // The head is cut so it keeps its final CRLF and the last header still ends a line; the name
      // matches in any case, and a missing header means no body.
      for (const std::string& line : HeaderLines(data.substr(0, headEnd + 2)))
        if (line.size() > 15 && strncasecmp(line.c_str(), "Content-Length:", 15) == 0)
          length = std::strtoul(line.c_str() + 15, nullptr, 10);
      // E.g. blank line found at 100 with Content-Length 20 gives 100 + 4 + 20 = 124 bytes in all.
      wanted = headEnd + 4 + length;
    }
  }
  return data;
}

void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; any error ends the send.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += size_t(n);
  }
}

}  // namespace

RawHttpServer::RawHttpServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // Port 0 lets the kernel pick one, which getsockname reads back; if any step fails, port_ stays
  // 0.
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(listener_, 16) == 0 &&
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

RawHttpServer::~RawHttpServer() {
  stopping_ = true;
  // Serve polls every 100 ms, so it sees the flag within that; the socket is closed only after the
  // join, so the thread never polls a closed descriptor.
  shutdown(listener_, SHUT_RDWR);
  thread_.join();
  close(listener_);
}

std::string RawHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawHttpServer::Requests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}

std::string RawHttpServer::Answer(const std::string& body, const std::string& status, const std::string& type) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

void RawHttpServer::Serve() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const std::string request = ReadRequest(fd);
    {
      std::lock_guard<std::mutex> hold(lock_);
      requests_.push_back(request);
    }
    SendAll(fd, handler_(request));
    close(fd);
  }
}

std::vector<std::string> HeaderLines(const std::string& request) {
  std::vector<std::string> lines;
  const size_t headEnd = request.find("\r\n\r\n");
  size_t start = request.find("\r\n");
  // Starting at the first CRLF skips the request line.
  while (start != std::string::npos && start < headEnd) {
    start += 2;
    const size_t end = request.find("\r\n", start);
    lines.push_back(request.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string BodyOf(const std::string& request) {
  const size_t headEnd = request.find("\r\n\r\n");
  return headEnd == std::string::npos ? std::string() : request.substr(headEnd + 4);
}

}  // namespace skylettest
