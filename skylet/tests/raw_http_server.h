// A loopback HTTP server for tests that need the request exactly as it came
// on the wire (header lines in their order) or an answer no real server
// gives: each request is handed to a function that returns the raw bytes to
// send back, after which the connection closes.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skylettest {

class RawHttpServer {
 public:
  // Raw request (head and body) -> raw answer; an empty answer closes the
  // connection without one.
  using Handler = std::function<std::string(const std::string& request)>;

  explicit RawHttpServer(Handler handler);
  ~RawHttpServer();

  // "http://127.0.0.1:PORT" followed by `path`.
  std::string Url(const std::string& path) const;
  // Every request so far, oldest first.
  std::vector<std::string> Requests() const;

  // A complete answer with the given status line, content type and body.
  static std::string Answer(const std::string& body, const std::string& status = "200 OK",
                            const std::string& type = "application/json");

 private:
  void Serve();
  int listener_ = -1;
  int port_ = 0;
  Handler handler_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// The header lines of a raw request, without the request line.
std::vector<std::string> HeaderLines(const std::string& request);
// The body of a raw request.
std::string BodyOf(const std::string& request);

}  // namespace skylettest
