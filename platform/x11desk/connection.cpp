#include "x11desk/connection.h"

#include <atomic>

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
  return XOpenDisplay(nullptr);
}

DisplayLock::DisplayLock() : hold_(SharedLock()) {
  Display*& shared = SharedDisplay();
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
  return t_errors > 0;
}

}  // namespace x11desk
