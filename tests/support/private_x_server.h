// A private Xvfb for a test that drives real programs, and the xdotool
// calls such a test makes on it: find a window by title, click at a place
// of a window, wait generously for a condition.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace yctest {

// Whether the server's windows are managed. Tests of what programs show run
// under openbox, as users see them; tests of plain Xlib calls on windows of
// their own, and of what the code does where no manager runs, go without.
enum class WindowManager { Openbox, Absent };

class PrivateXServer {
 public:
  // Starts Xvfb on a display number no other server holds, with the window
  // manager asked for; display() is empty when no server could be started.
  explicit PrivateXServer(WindowManager manager = WindowManager::Openbox);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& display() const { return display_; }

  // Runs a command with DISPLAY set to this server and returns its output.
  std::string Shell(const std::string& command) const;
  // The first visible window titled exactly `title`, waiting up to `seconds`;
  // empty when none showed.
  std::string FindWindow(const std::string& title, int seconds = 40) const;
  bool WaitUntilGone(const std::string& title, int seconds = 20) const;
  // The window's top-left corner on the screen.
  void Origin(const std::string& window, int& x, int& y) const;
  // True once the program showing `window` answers (see WindowAnswers).
  bool Answers(const std::string& window, int seconds = 40) const;
  // A left click at a place of the window, given from its top-left corner,
  // once its program answers.
  void ClickIn(const std::string& window, int dx, int dy) const;
  void Screenshot(const std::string& png) const;

 private:
  bool Ready(const std::string& display);
  void StartWindowManager();
  void WaitUntilManaging();
  void Stop();

  pid_t pid_ = -1;
  pid_t wmPid_ = -1;
  std::string display_;
};

// One private server for the whole test program, started on first use (with
// the manager asked for then) and made the program's $DISPLAY; empty when it
// cannot be started.
const std::string& UsePrivateDisplay(WindowManager manager = WindowManager::Openbox);

// Waits until the program showing `window` on `display` answers the window
// manager's ping, that is until its event loop runs. A program blocked in a
// call drops the input made meanwhile, as the user saw it not answering, so
// a test's click must wait for this as a user waits for the busy cursor to go.
bool WindowAnswers(const std::string& display, const std::string& window, int seconds = 40);

// A click of `button` at a place of the screen. One at the place of the
// click before waits out the double-click interval first, so that the two
// stay single clicks.
void ClickOnScreen(const std::string& display, int x, int y, int button = 1);

// Binds each character of `text` outside ASCII to a key of its own, so that
// xdotool types it without binding a key on the fly: a program slower than
// the typist reads the binding after it is undone and gets another character.
// The program must answer (WindowAnswers) before the typing starts.
bool BindKeysFor(const std::string& display, const std::string& text);

// Polls `done` every 100 ms until it holds or `seconds` passed.
bool Eventually(const std::function<bool()>& done, int seconds);

}  // namespace yctest
