#include "x11desk/connection.h"

#include <atomic>
#include <set>

namespace x11desk {
namespace {

thread_local int t_errors = 0;
thread_local Display* t_trapped = nullptr;
std::atomic<XErrorHandler> g_previous{nullptr};

int RecordError(Display* display, XErrorEvent* event) {
  if (display == t_trapped) {
    ++t_errors;
    return 0;
  }
  // Errors of connections this code does not trap (a window kit's, say) go
  // to whoever handled them before; ours are only counted.
  XErrorHandler previous = g_previous.load();
  if (previous) return previous(display, event);
  return 0;
}

std::mutex& DeadLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

std::set<Display*>& DeadDisplays() {
  static std::set<Display*>* dead = new std::set<Display*>;
  return *dead;
}

void MarkDead(Display* display, void*) {
  std::lock_guard<std::mutex> hold(DeadLock());
  DeadDisplays().insert(display);
}

int QuietIoError(Display*) { return 0; }

std::mutex& SharedLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

Display*& SharedDisplay() {
  static Display* display = nullptr;
  return display;
}

}  // namespace

void InstallErrorHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A lost connection is reported per connection (MarkDead), not by the
    // message and exit of Xlib's default.
    XSetIOErrorHandler(QuietIoError);
    XErrorHandler previous = XSetErrorHandler(RecordError);
    // Xlib's own default handler ends the process: it is not kept.
    g_previous = previous;
    XSetErrorHandler(nullptr);
    XErrorHandler xlibDefault = XSetErrorHandler(RecordError);
    if (previous == xlibDefault) g_previous = nullptr;
  });
}

Display* OpenDisplay() {
  InstallErrorHandler();
  Display* display = XOpenDisplay(nullptr);
  if (display) XSetIOErrorExitHandler(display, MarkDead, nullptr);
  return display;
}

bool IsDead(Display* display) {
  std::lock_guard<std::mutex> hold(DeadLock());
  return DeadDisplays().count(display) > 0;
}

void CloseDisplay(Display* display) {
  if (!display) return;
  XCloseDisplay(display);
  std::lock_guard<std::mutex> hold(DeadLock());
  DeadDisplays().erase(display);
}

DisplayLock::DisplayLock() : hold_(SharedLock()) {
  Display*& shared = SharedDisplay();
  if (shared && IsDead(shared)) {
    CloseDisplay(shared);
    shared = nullptr;
  }
  if (!shared) shared = OpenDisplay();
  display_ = shared;
}

DisplayLock::~DisplayLock() = default;

ErrorTrap::ErrorTrap(Display* display) : display_(display), savedErrors_(t_errors), savedDisplay_(t_trapped) {
  if (display_) XSync(display_, False);
  t_trapped = display_;
  t_errors = 0;
}

ErrorTrap::~ErrorTrap() {
  if (display_) XSync(display_, False);
  t_trapped = savedDisplay_;
  t_errors = savedErrors_;
}

bool ErrorTrap::failed() {
  if (display_) XSync(display_, False);
  return t_errors > 0 || (display_ && IsDead(display_));
}

}  // namespace x11desk
