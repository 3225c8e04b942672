// Stands in for a window: records the text of every worker message, in the
// order they arrive, and lets a test wait for a number of them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/cstring.h"
#include "workers/task_message.h"

class MessageRecorder {
 public:
  TaskWindow Window() {
    return TaskWindow{reinterpret_cast<HWND>(this), [this](HWND, UINT message, WPARAM w, LPARAM) -> LRESULT {
                        const CString* text = reinterpret_cast<const CString*>(w);
                        std::lock_guard<std::mutex> lock(mutex_);
                        messages_.push_back(message == UM_TASK_RESULT ? text->ToUtf8() : "<wrong message>");
                        changed_.notify_all();
                        return 0;
                      }};
  }

  // The texts once `count` arrived, or what arrived within 20 s.
  std::vector<std::string> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [&] { return messages_.size() >= count; });
    return messages_;
  }

  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> messages_;
};
