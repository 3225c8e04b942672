#include "private_x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace yctest {

PrivateXServer::PrivateXServer() {
  for (int n = 200 + getpid() % 400, tries = 0; tries < 20 && display_.empty(); ++n, ++tries) {
    if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) continue;
    const std::string display = ":" + std::to_string(n);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset",
                          nullptr};
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ <= 0) return;
    if (Ready(display)) {
      display_ = display;
    } else {
      Stop();
    }
  }
}

PrivateXServer::~PrivateXServer() { Stop(); }

// Up once a client can talk to it; false when it gave up (display taken).
bool PrivateXServer::Ready(const std::string& display) {
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    if (system(("xdpyinfo -display " + display + " >/dev/null 2>&1").c_str()) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

void PrivateXServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

const std::string& UsePrivateDisplay() {
  // Never destroyed before the program's last test: stopped at exit.
  static PrivateXServer server;
  static const bool applied = [] {
    if (!server.display().empty()) setenv("DISPLAY", server.display().c_str(), 1);
    return true;
  }();
  (void)applied;
  return server.display();
}

}  // namespace yctest
