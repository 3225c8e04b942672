/*
 * Runs a private Xvfb display, optionally with openbox as window manager, for tests that drive
 * real windows. It also offers helpers that find windows through xdotool, check through Xlib pings
 * that they respond, click, and bind keys for typing. The constructor picks a free display number,
 * waits until the server answers, then starts the manager and waits until it actually manages
 * windows. Stop ends the manager before the server. Eventually polls a condition every 100 ms and
 * underlies most waits, and UsePrivateDisplay keeps one server for the whole program.
 */
#include "private_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace yctest {

PrivateXServer::PrivateXServer(WindowManager manager) {
  // The first number tried is 200 + pid % 400, somewhere from 200 to 599, and up to 20 consecutive
  // numbers are tried. A number whose lock file exists is skipped but still uses up a try.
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
    // If the spawn fails, the constructor ends with display_ empty and no further numbers are
    // tried.
    if (pid_ <= 0) return;
    // When Ready fails, Stop kills and reaps the server before the next number is tried. If the
    // server had already exited, Ready has set pid_ to -1 and Stop leaves it alone.
    if (Ready(display)) display_ = display;
    else Stop();
  }
  // An empty display_ means no server is running, and no manager is started.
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
  // The inherited DISPLAY is replaced so that openbox connects to the private server and not to
  // the test process's display. `variable` must outlive the spawn because `env` holds its buffer.
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
  env.push_back(const_cast<char*>(variable.c_str()));
  env.push_back(nullptr);
  const char* argv[] = {"openbox", "--sm-disable", nullptr};
  if (posix_spawnp(&wmPid_, "openbox", &actions, nullptr, const_cast<char**>(argv), env.data()) != 0) wmPid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (wmPid_ <= 0) return;
  // The first wait gives openbox up to 30 s to name itself on the root window.
  Eventually([&] { return Shell("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") != std::string::npos; },
             30);
  WaitUntilManaging();
}

namespace {

// Reads up to 1024 window ids from a root property and reports whether `window` is among them. It
// returns false when the property cannot be read.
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
        // Each try maps a 1x1 probe and gives it up to 2 s to appear in _NET_CLIENT_LIST. The
        // probe is destroyed either way, and the outer Eventually keeps trying for up to 30 s.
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

// Polls up to 300 times, 100 ms apart, plus the time each xdpyinfo run takes. A server that has
// exited, for example because the number was taken, is reaped and reported as false at once.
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

// Both processes are killed with SIGTERM and then waited for. Resetting each pid to -1 makes a
// second call, such as the destructor's after a failed start, do nothing.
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
  // DISPLAY is set for this one shell command only. The result is all of standard output, or empty
  // when popen fails.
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
        // The title is anchored as a regular expression, ^title$. Only the first id is kept, and
        // the substr below strips its newline; if no window is ever found, the result stays empty.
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

// Parses the X= and Y= lines of xdotool's shell output and expects Y on the line after X. Both
// stay 0 when no X= is present.
void PrivateXServer::Origin(const std::string& window, int& x, int& y) const {
  const std::string geometry = Shell("xdotool getwindowgeometry --shell " + window);
  x = y = 0;
  const size_t at = geometry.find("X=");
  if (at != std::string::npos) sscanf(geometry.c_str() + at, "X=%d\nY=%d", &x, &y);
}

bool PrivateXServer::Answers(const std::string& window, int seconds) const {
  return WindowAnswers(display_, window, seconds);
}

void PrivateXServer::ClickIn(const std::string& window, int dx, int dy) const {
  // Waits for the window to answer pings before clicking. The click happens whatever the result,
  // at an offset from the window's origin.
  Answers(window);
  int x = 0, y = 0;
  Origin(window, x, y);
  ClickOnScreen(display_, x + dx, y + dy);
}

// Uses ImageMagick's import to capture the whole root window.
void PrivateXServer::Screenshot(const std::string& png) const { Shell("import -window root '" + png + "'"); }

namespace {

// A window gone before its answer came is not a reason to end the test
// program, as Xlib's own handler would.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool WindowAnswers(const std::string& display, const std::string& window, int seconds) {
  char* end = nullptr;
  // strtoul with base 0 accepts both "0x…" and decimal ids. An id of 0, or text with no digits,
  // gives false.
  const ::Window target = std::strtoul(window.c_str(), &end, 0);
  if (target == 0 || end == window.c_str()) return false;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  // The previous handler is kept so it can be put back once the connection is closed.
  const auto previous = XSetErrorHandler(IgnoreXError);
  // The answer goes to the root window, to those who listen for changes of
  // it (Qt) or of its children (others).
  const ::Window root = DefaultRootWindow(x);
  XSelectInput(x, root, StructureNotifyMask | SubstructureNotifyMask);
  const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(x, "_NET_WM_PING", False);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // Our own mark in place of a server time, to know our answer from others.
  static long pings = 0;
  auto answers = [&] {
    const long mark = 0x59430000 + (++pings & 0xffff);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = target;
    request.xclient.message_type = protocols;
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(ping);
    request.xclient.data.l[1] = mark;
    request.xclient.data.l[2] = static_cast<long>(target);
    // Under _NET_WM_PING the owning client sends the message back to the root window with the same
    // data. `target` is carried in l[2] so the reply can be matched.
    XSendEvent(x, target, False, NoEventMask, &request);
    XFlush(x);
    // Pending events are drained, then the connection is polled for up to 100 ms. Both rounds
    // share one deadline, so the whole check takes at most `seconds`.
    while (std::chrono::steady_clock::now() < deadline) {
      while (XPending(x) > 0) {
        XEvent event{};
        XNextEvent(x, &event);
        if (event.type == ClientMessage && event.xclient.message_type == protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == mark &&
            static_cast<::Window>(event.xclient.data.l[2]) == target)
          return true;
      }
      pollfd connection{ConnectionNumber(x), POLLIN, 0};
      poll(&connection, 1, 100);
    }
    return false;
  };
  // A toolkit may answer while input read in the same pass still waits to be
  // handled: only the second answer comes after what that input started.
  const bool answered = answers() && answers();
  XCloseDisplay(x);
  XSetErrorHandler(previous);
  return answered;
}

void ClickOnScreen(const std::string& display, int x, int y, int button) {
  // Longer than any toolkit's double-click interval (Qt's is 400 ms).
  constexpr auto kDoubleClickInterval = std::chrono::milliseconds(600);
  // These statics are shared by every call. A click within 4 px of the previous one waits until
  // 600 ms after it. At the first call lastClick is the clock's epoch, so sleep_until returns at
  // once.
  static int lastX = -1, lastY = -1;
  static std::chrono::steady_clock::time_point lastClick;
  if (std::abs(x - lastX) <= 4 && std::abs(y - lastY) <= 4)
    std::this_thread::sleep_until(lastClick + kDoubleClickInterval);
  const std::string command = "DISPLAY=" + display + " xdotool mousemove " + std::to_string(x) + " " +
                              std::to_string(y) + " click " + std::to_string(button) + " >/dev/null 2>&1";
  (void)!system(command.c_str());
  lastX = x;
  lastY = y;
  lastClick = std::chrono::steady_clock::now();
}

// Collects the distinct non-ASCII code points of UTF-8 `text` and binds each one to a keycode that
// has no symbols, starting from the highest keycode. For example, "é" is C3 A9: length 2, C3 &
// 0x1F = 3, and (3 << 6) | 0x29 = 0xE9, giving keysym 0x010000E9. A sequence cut off at the end of
// the text is skipped.
bool BindKeysFor(const std::string& display, const std::string& text) {
  std::vector<KeySym> wanted;
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > 1 && i + length <= text.size()) {
      unsigned long code = lead & (0xFF >> (length + 1));
      for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      const KeySym symbol = 0x01000000 | code;  // the keysym of a Unicode character
      if (std::find(wanted.begin(), wanted.end(), symbol) == wanted.end()) wanted.push_back(symbol);
    }
    i += length;
  }
  // With nothing to bind, the function returns true without connecting.
  if (wanted.empty()) return true;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  int first = 0, last = 0, perKey = 0;
  XDisplayKeycodes(x, &first, &last);
  KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(first), last - first + 1, &perKey);
  size_t bound = 0;
  // Binding stops once every keysym has a keycode or the keycodes run out. In the second case the
  // function returns false.
  for (int code = last; map && code >= first && bound < wanted.size(); --code) {
    const KeySym* symbols = map + (code - first) * perKey;
    if (std::any_of(symbols, symbols + perKey, [](KeySym s) { return s != NoSymbol; })) continue;
    KeySym symbol = wanted[bound++];
    XChangeKeyboardMapping(x, code, 1, &symbol, 1);
  }
  if (map) XFree(map);
  // The sync makes the server apply the mapping changes before the connection closes.
  XSync(x, False);
  XCloseDisplay(x);
  return bound == wanted.size();
}

// The condition is checked before the deadline, so it runs at least once even when `seconds` is 0.
// It is retried about ten times a second.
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
