// The process's own connection to the X server of $DISPLAY, for code that
// works outside any window kit. Xlib is not made thread-safe here, so the
// connection is only ever used under its lock. An X error (a window that
// vanished between two calls, say) never ends the process: it is recorded
// for the thread that caused it and read back through ErrorTrap.
#pragma once

#include <X11/Xlib.h>

#include <mutex>

namespace x11desk {

// Holds the shared connection for the life of the object. display() is null
// when no X server can be reached; the next lock tries again.
class DisplayLock {
 public:
  DisplayLock();
  ~DisplayLock();
  DisplayLock(const DisplayLock&) = delete;
  DisplayLock& operator=(const DisplayLock&) = delete;

  Display* display() const { return display_; }
  explicit operator bool() const { return display_ != nullptr; }

 private:
  std::unique_lock<std::mutex> hold_;
  Display* display_ = nullptr;
};

// Opens a connection of the caller's own (for a thread that keeps one).
// When the server goes away the connection turns dead instead of ending
// the process: calls on it fail and IsDead tells.
Display* OpenDisplay();
bool IsDead(Display* display);
// Closes a connection from OpenDisplay, dead or alive.
void CloseDisplay(Display* display);

// Makes X errors of this process recoverable; idempotent. Every connection
// opened here installs it.
void InstallErrorHandler();

// Counts the X errors that the calling thread causes on `display` from its
// construction on; failed() first waits for the server to answer everything
// sent so far. A nested trap keeps its errors from the outer one.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  bool failed();

 private:
  Display* display_;
  int savedErrors_;
  Display* savedDisplay_;
};

}  // namespace x11desk
