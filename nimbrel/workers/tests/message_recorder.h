// Stands in for a window: records the text of every worker message (and the
// picture a preview brings), in the order they arrive, lets a test wait for
// a number of them and can keep the senders waiting.
#pragma once

#include <QImage>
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
    return TaskWindow{reinterpret_cast<HWND>(this), [this](HWND, UINT message, WPARAM w, LPARAM l) -> LRESULT {
                        const CString* text = reinterpret_cast<const CString*>(w);
                        std::unique_lock<std::mutex> lock(mutex_);
                        messages_.push_back(message == UM_TASK_RESULT ? text->ToUtf8() : "<wrong message>");
                        pictures_.push_back(l ? *reinterpret_cast<const QImage*>(l) : QImage());
                        changed_.notify_all();
                        changed_.wait(lock, [this] { return !holding_; });
                        return 0;
                      }};
  }

  // While held, a worker's send is recorded and then blocks, as it does while
  // a window's thread is busy.
  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = true;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = false;
    changed_.notify_all();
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

  // Parallel to the texts: the picture of each message, null for none.
  std::vector<QImage> Pictures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> messages_;
  std::vector<QImage> pictures_;
  bool holding_ = false;
};
