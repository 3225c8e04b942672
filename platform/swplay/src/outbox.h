// What waits to go to one phone over its connection. Input calls, on any
// thread, add whole framed messages and return at once; the session loop
// writes them out without ever blocking and keeps what the socket did not
// take until it is writable again. A touch move behind a move not yet begun
// replaces it: a phone that reads slowly gets the finger's latest place, not
// its whole trail. A phone does not drain when what waits has not moved for
// kStallLimit, or when more than kMaxWaitingBytes wait.
//
// Threads: Add from any thread; the rest on the loop thread. The two share
// only the queue under the lock.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace swplay {

class Outbox {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kStallLimit = std::chrono::seconds(2);
  static constexpr size_t kMaxWaitingBytes = 4u << 20;

  enum class Kind { Other, TouchMove };
  struct Added {
    bool queued = false;  // false: no connection takes input, or too much waits
    bool wake = false;    // the loop must be asked to Flush
  };
  // Any thread. Input is taken while a connection's login has been answered.
  Added Add(std::string bytes, Kind kind = Kind::Other);

  // Loop thread. A new connection: what waited is dropped, input is refused
  // until AcceptInput; the loop's own messages (AddOwn) are taken at once.
  void Open();
  void AcceptInput();
  // Loop thread. The connection is gone: what waits is dropped.
  void Close();
  // Loop thread: a message of the session itself (login, ping), queued
  // whatever the input state; the caller flushes.
  void AddOwn(std::string bytes);

  enum class Flushed { Drained, Waiting, Broken, NotDraining };
  // Loop thread: writes what waits to fd without blocking. Waiting: the
  // socket is full, flush again once it is writable.
  Flushed Flush(int fd);
  // Loop thread: when the phone counts as not draining if nothing moves
  // before; none while nothing waits.
  std::optional<Clock::time_point> StallDeadline() const;

 private:
  struct Entry {
    std::string bytes;
    Kind kind;
  };
  // Loop thread: nothing waits; input is refused until AcceptInput.
  void Reset(bool open);

  std::mutex mutex_;  // guards the members up to writing_
  std::deque<Entry> queue_;
  size_t queuedBytes_ = 0;
  bool open_ = false;
  bool takesInput_ = false;
  bool overflowed_ = false;
  // True while the loop will come back to the outbox without being asked:
  // a flush is asked for, or the socket is full.
  bool scheduled_ = false;

  // Loop thread only: the messages taken from the queue, written from offset_.
  std::string writing_;
  size_t offset_ = 0;
  bool waiting_ = false;
  Clock::time_point movedAt_;
};

}  // namespace swplay
