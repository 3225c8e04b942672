// A top-level X window with a given WM_CLASS and _NET_WM_NAME, such as a
// running viewer shows, optionally inside `frames` nested plain windows as a
// window manager wraps it; on its own connection, gone when destroyed.
#pragma once

#include <string>

class FakeViewerWindow {
 public:
  FakeViewerWindow(const std::string& className, const std::string& title, int frames = 0);
  ~FakeViewerWindow();
  bool shown() const { return display_ != nullptr; }
  FakeViewerWindow(const FakeViewerWindow&) = delete;
  FakeViewerWindow& operator=(const FakeViewerWindow&) = delete;

 private:
  void* display_ = nullptr;
  unsigned long outer_ = 0;
};
