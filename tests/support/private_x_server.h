// A private Xvfb on a display number no other server holds, so a test can
// own the screen, the clipboard and the pointer without meeting other tests.
#pragma once

#include <sys/types.h>

#include <string>

namespace yctest {

class PrivateXServer {
 public:
  // Starts the server and waits until a client can talk to it.
  PrivateXServer();
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N"; empty when no server could be started.
  const std::string& display() const { return display_; }

 private:
  bool Ready(const std::string& display);
  void Stop();

  pid_t pid_ = -1;
  std::string display_;
};

// One private server for the whole test program, started on first use and
// made the program's $DISPLAY; empty when it cannot be started.
const std::string& UsePrivateDisplay();

}  // namespace yctest
