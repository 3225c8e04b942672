// Ending an SDK thread from anywhere, itself included: the thread is joined,
// or left to finish on its own when the stop comes from inside it (a
// callback that stops its own session). Such a thread keeps the state it
// uses alive through the shared pointer it captured.
#pragma once

#include <thread>

namespace swplay {

inline void FinishThread(std::thread& thread) {
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
  } else {
    thread.join();
  }
}

}  // namespace swplay
