// The busy cursor over the program's windows while a call blocks the UI
// thread (a request to the service): the user sees that the program works
// and is not frozen. Input made meanwhile is dropped (blocked_input.h).
// Made on any other thread, or before the application exists, it does
// nothing.
#pragma once

namespace uicore {

class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  // True while one is shown (any thread).
  static bool Shown();

 private:
  bool shown_ = false;
};

}  // namespace uicore
