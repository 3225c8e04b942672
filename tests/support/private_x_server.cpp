#include "private_x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace yctest {

PrivateXServer::PrivateXServer(WindowManager manager) {
  for (int n = 200 + getpid() % 400, tries = 0; tries < 20 && display_.empty(); ++n, ++tries) {
    if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) continue;
    const std::string display = ":" + std::to_string(n);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"Xvfb", display.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset", nullptr};
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ <= 0) return;
    if (Ready(display)) display_ = display;
    else Stop();
  }
  if (!display_.empty() && manager == WindowManager::Openbox) StartWindowManager();
}

// Without a window manager nothing keeps a dialog above its owner or moves
// the focus on a click, so tests would see what no user sees.
void PrivateXServer::StartWindowManager() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string variable = "DISPLAY=" + display_;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
  env.push_back(const_cast<char*>(variable.c_str()));
  env.push_back(nullptr);
  const char* argv[] = {"openbox", "--sm-disable", nullptr};
  if (posix_spawnp(&wmPid_, "openbox", &actions, nullptr, const_cast<char**>(argv), env.data()) != 0) wmPid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (wmPid_ <= 0) return;
  Eventually([&] { return Shell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos; },
             30);
  WaitUntilManaging();
}

namespace {

bool Lists(Display* display, Atom list, ::Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 1024, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    for (unsigned long i = 0; i < count && !found; ++i) found = reinterpret_cast<::Window*>(data)[i] == window;
  }
  if (data) XFree(data);
  return found;
}

}  // namespace

// The manager names itself on the root before its loop runs, and a window
// mapped in between may be left unmanaged: it is ready once it manages a
// window of ours. Each probe that stays unmanaged is replaced by a new one.
void PrivateXServer::WaitUntilManaging() {
  Display* display = XOpenDisplay(display_.c_str());
  if (!display) return;
  const Atom clients = XInternAtom(display, "_NET_CLIENT_LIST", False);
  Eventually(
      [&] {
        const ::Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XMapWindow(display, probe);
        XSync(display, False);
        const bool managed = Eventually([&] { return Lists(display, clients, probe); }, 2);
        XDestroyWindow(display, probe);
        XSync(display, False);
        return managed;
      },
      30);
  XCloseDisplay(display);
}

PrivateXServer::~PrivateXServer() { Stop(); }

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
  if (wmPid_ > 0) {
    kill(wmPid_, SIGTERM);
    waitpid(wmPid_, nullptr, 0);
    wmPid_ = -1;
  }
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string PrivateXServer::Shell(const std::string& command) const {
  std::string out;
  if (FILE* pipe = popen(("DISPLAY=" + display_ + " " + command).c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

std::string PrivateXServer::FindWindow(const std::string& title, int seconds) const {
  std::string id;
  Eventually(
      [&] {
        id = Shell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -n1");
        return !id.empty();
      },
      seconds);
  return id.substr(0, id.find('\n'));
}

bool PrivateXServer::WaitUntilGone(const std::string& title, int seconds) const {
  return Eventually([&] { return Shell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").empty(); },
                    seconds);
}

void PrivateXServer::Origin(const std::string& window, int& x, int& y) const {
  const std::string geometry = Shell("xdotool getwindowgeometry --shell " + window);
  x = y = 0;
  const size_t at = geometry.find("X=");
  if (at != std::string::npos) sscanf(geometry.c_str() + at, "X=%d\nY=%d", &x, &y);
}

void PrivateXServer::ClickIn(const std::string& window, int dx, int dy) const {
  int x = 0, y = 0;
  Origin(window, x, y);
  Shell("xdotool mousemove " + std::to_string(x + dx) + " " + std::to_string(y + dy) + " click 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

void PrivateXServer::Screenshot(const std::string& png) const { Shell("import -window root '" + png + "'"); }

bool Eventually(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

const std::string& UsePrivateDisplay(WindowManager manager) {
  // Never destroyed before the program's last test: stopped at exit.
  static PrivateXServer server(manager);
  static const bool applied = [] {
    if (!server.display().empty()) setenv("DISPLAY", server.display().c_str(), 1);
    return true;
  }();
  (void)applied;
  return server.display();
}

}  // namespace yctest
