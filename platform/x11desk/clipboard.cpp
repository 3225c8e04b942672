// The owner thread keeps a connection and an unmapped window of its own and
// answers the selection requests for the text it holds; callers hand it a
// new text through a pipe and wait for its answer. Reading goes through a
// short-lived connection of the caller's thread, so it also works when the
// owner is this very process.
#include "x11desk/clipboard.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "x11desk/connection.h"

namespace x11desk {
namespace {

using Clock = std::chrono::steady_clock;
// Bounds each wait for the selection owner's answer and each INCR piece. ReadProperty renews the
// deadline after every piece, so a long transfer fails only when one piece stalls.
constexpr auto kAnswerTimeout = std::chrono::seconds(1);

// Each connection interns its own atoms. A default-built Atoms holds None everywhere until Start
// fills the owner's copy. `property` names the property of our window that an owner writes its
// answer into.
struct Atoms {
  Atom clipboard = None, targets = None, utf8 = None, text = None, incr = None, property = None;
  Atoms() = default;
  explicit Atoms(Display* d)
      : clipboard(XInternAtom(d, "CLIPBOARD", False)),
        targets(XInternAtom(d, "TARGETS", False)),
        utf8(XInternAtom(d, "UTF8_STRING", False)),
        text(XInternAtom(d, "TEXT", False)),
        incr(XInternAtom(d, "INCR", False)),
        property(XInternAtom(d, "YC_CLIPBOARD", False)) {}
};

// The window is never mapped. PropertyChangeMask is selected so that the PropertyNotify events of
// an INCR transfer reach ReadProperty.
Window MakeHiddenWindow(Display* d) {
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(d, w, PropertyChangeMask);
  return w;
}

// Waits for the connection to have an event, at most until `deadline`.
bool WaitForEvent(Display* d, Clock::time_point deadline) {
  // XPending flushes output and reads what has arrived. Only when nothing is queued does poll wait
  // on the socket, for the time that is left; EINTR just loops. The result is false on a dead
  // connection, a passed deadline or a poll error.
  while (!XPending(d)) {
    if (IsDead(d)) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
  return true;
}

// The process's single clipboard owner. Set runs on caller threads and Run on the owner thread.
// They meet through pending_, hasPending_, answered_ and taken_ under lock_, and a byte on the
// pipe wakes Run out of poll.
class Owner {
 public:
  bool Set(const std::string& text) {
    std::unique_lock<std::mutex> hold(lock_);
    if (!Start()) return false;
    pending_ = text;
    hasPending_ = true;
    answered_ = false;
    const char wake = 1;
    // The byte makes Run's poll return so that it calls TakePending.
    if (write(wakeWrite_, &wake, 1) != 1) return false;
    // Wakes when TakePending, or Run's shutdown, sets answered_. taken_ then tells whether the
    // server gave the selection; it is false if the server went away.
    changed_.wait(hold, [this] { return answered_; });
    return taken_;
  }

 private:
  // Under lock_.
  bool Start() {
    // The owner starts lazily on the first Set. After the server is lost, Run sets display_ back
    // to null, so the next Set starts a new connection and thread.
    if (display_) return true;
    display_ = OpenDisplay();
    if (!display_) return false;
    int fds[2];
    // Non-blocking, so Run's drain loop stops on an empty pipe instead of blocking.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
      CloseDisplay(display_);
      display_ = nullptr;
      return false;
    }
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    atoms_ = Atoms(display_);
    window_ = MakeHiddenWindow(display_);
    XFlush(display_);
    // Detached: the selection is served for the life of the process.
    std::thread([this] { Run(); }).detach();
    return true;
  }

  void Run() {
    // The largest request is counted in 4-byte units. Times 4, less 1024 bytes for the request's
    // own fields, gives the longest text one XChangeProperty can carry. For example, 65535 units
    // gives 262140 - 1024 = 261116 bytes. An extended size of 0 means the extension is absent.
    maxBytes_ = (XExtendedMaxRequestSize(display_) ? XExtendedMaxRequestSize(display_) : XMaxRequestSize(display_)) * 4 -
                1024;
    while (!IsDead(display_)) {
      while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == SelectionRequest) Answer(event.xselectionrequest);
        // Another client took CLIPBOARD, so our text is no longer served.
        if (event.type == SelectionClear) served_.clear();
      }
      // Checked on every pass, so a text handed over while events were being answered is taken
      // before Run sleeps in poll.
      TakePending();
      pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
      char drain[64];
      // Empties every wake byte. The request itself lives in hasPending_, so several wakes cost
      // only one pass.
      while (read(wakeRead_, drain, sizeof drain) > 0) {
      }
    }
    // The server went away: the next text starts a new owner.
    std::lock_guard<std::mutex> hold(lock_);
    CloseDisplay(display_);
    display_ = nullptr;
    close(wakeRead_);
    close(wakeWrite_);
    served_.clear();
    hasPending_ = false;
    taken_ = false;
    answered_ = true;
    changed_.notify_all();
  }

  void TakePending() {
    std::lock_guard<std::mutex> hold(lock_);
    if (!hasPending_) return;
    hasPending_ = false;
    taken_ = false;
    // A text longer than maxBytes_ is refused: taken_ stays false and the text is dropped.
    if (pending_.size() <= maxBytes_) {
      ErrorTrap trap(display_);
      XSetSelectionOwner(display_, atoms_.clipboard, window_, CurrentTime);
      // XSetSelectionOwner reports nothing by itself. Reading the owner back, together with the
      // trap, tells whether the server granted the selection.
      taken_ = XGetSelectionOwner(display_, atoms_.clipboard) == window_ && !trap.failed();
    }
    // served_ changes only on success, so a refused text leaves the earlier one served.
    if (taken_) served_ = std::move(pending_);
    pending_.clear();
    answered_ = true;
    changed_.notify_all();
  }

  // A SelectionNotify is sent for every request, so the requestor never waits for nothing. A reply
  // property of None means refusal.
  void Answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Old clients name no property: the target is the property then.
    const Atom property = request.property != None ? request.property : request.target;
    reply.property = None;
    ErrorTrap trap(display_);
    // Requests for another selection, or for one whose owner in the event is not our window, are
    // refused.
    if (request.selection == atoms_.clipboard && request.owner == window_) {
      if (request.target == atoms_.targets) {
        const Atom offered[] = {atoms_.targets, atoms_.utf8, atoms_.text};
        XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 3);
        reply.property = property;
      } else if (request.target == atoms_.utf8 || request.target == atoms_.text) {
        // TEXT and UTF8_STRING both get the raw UTF-8 bytes typed UTF8_STRING. served_ was checked
        // against maxBytes_ when it was taken.
        XChangeProperty(display_, request.requestor, property, atoms_.utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(served_.data()), static_cast<int>(served_.size()));
        reply.property = property;
      }
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    // A requestor that vanished meanwhile is no concern of ours.
    (void)trap.failed();
  }

  // lock_ guards the fields down to taken_, as well as display_ and the pipe at Start and at Run's
  // shutdown.
  std::mutex lock_;
  std::condition_variable changed_;
  std::string pending_;
  bool hasPending_ = false;
  bool answered_ = false;
  bool taken_ = false;

  // The owner thread's own from here on.
  Display* display_ = nullptr;
  Atoms atoms_;
  Window window_ = 0;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  size_t maxBytes_ = 0;
  std::string served_;
};

// Never destroyed, since the detached owner thread uses it until the process ends.
Owner& TheOwner() {
  static Owner* owner = new Owner;
  return *owner;
}

// Reads a property of our window; an INCR answer is collected piece by piece.
std::optional<std::string> ReadProperty(Display* d, Window w, const Atoms& atoms, Clock::time_point deadline) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Deleting while reading (True) matters for INCR. Removing the announcing property is what tells
  // the owner to send the first piece.
  if (XGetWindowProperty(d, w, atoms.property, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success)
    return std::nullopt;
  std::string text;
  // An INCR answer's first property only announces the transfer. The pieces follow as
  // PropertyNewValue notifications on our window.
  const bool incremental = type == atoms.incr;
  if (!incremental && type == atoms.utf8 && format == 8 && data) text.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  if (!incremental) {
    // Any type other than UTF8_STRING, including an INCR-free answer in another encoding, yields
    // no text.
    if (type != atoms.utf8) return std::nullopt;
    return text;
  }
  XFlush(d);
  for (;;) {
    if (!WaitForEvent(d, deadline)) return std::nullopt;
    XEvent event;
    XNextEvent(d, &event);
    if (event.type != PropertyNotify || event.xproperty.atom != atoms.property ||
        event.xproperty.state != PropertyNewValue)
      continue;
    data = nullptr;
    if (XGetWindowProperty(d, w, atoms.property, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
      return std::nullopt;
    // A zero-length piece ends the transfer. Each read deletes the piece, which asks the owner for
    // the next one.
    const bool done = count == 0;
    if (data && format == 8) text.append(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    XFlush(d);
    if (done) return text;
    deadline = Clock::now() + kAnswerTimeout;
  }
}

}  // namespace

bool SetClipboardText(const std::string& utf8) { return TheOwner().Set(utf8); }

// Opens and closes its own connection on each call. It therefore never needs the owner thread,
// even when this process owns CLIPBOARD.
std::optional<std::string> ClipboardText() {
  Display* d = OpenDisplay();
  if (!d) return std::nullopt;
  std::optional<std::string> text;
  {
    ErrorTrap trap(d);
    const Atoms atoms(d);
    // With no owner, nothing is asked and the result stays empty.
    if (XGetSelectionOwner(d, atoms.clipboard) != None) {
      const Window w = MakeHiddenWindow(d);
      // The owner converts CLIPBOARD into our property on w and answers with a SelectionNotify.
      XConvertSelection(d, atoms.clipboard, atoms.utf8, atoms.property, w, CurrentTime);
      XFlush(d);
      const auto deadline = Clock::now() + kAnswerTimeout;
      while (WaitForEvent(d, deadline)) {
        XEvent event;
        XNextEvent(d, &event);
        // Unrelated events are skipped. A reply property of None means the owner refused, and the
        // loop ends without text.
        if (event.type != SelectionNotify || event.xselection.selection != atoms.clipboard) continue;
        if (event.xselection.property != None) text = ReadProperty(d, w, atoms, Clock::now() + kAnswerTimeout);
        break;
      }
      XDestroyWindow(d, w);
    }
    // Any X error during the exchange drops the text.
    if (trap.failed()) text.reset();
  }
  CloseDisplay(d);
  return text;
}

}  // namespace x11desk
