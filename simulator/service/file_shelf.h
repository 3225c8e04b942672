// Pictures served under "files/": QR codes and screenshots, kept in memory.
// The oldest are forgotten beyond a bound, since previews are asked for
// without end. Pictures are shared, not copied: a picture given to a phone
// (GivenScreens) is served under a new name at every screenshot.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace cloudsim {

using SharedBytes = std::shared_ptr<const std::string>;

class FileShelf {
 public:
  // 300 screenshots of ~100 KB: enough for every preview in flight.
  explicit FileShelf(size_t capacity = 300) : capacity_(capacity) {}
  void Put(const std::string& name, std::string bytes) {
    Put(name, std::make_shared<const std::string>(std::move(bytes)));
  }
  void Put(const std::string& name, SharedBytes bytes);
  // Null when no such file is kept.
  SharedBytes Get(const std::string& name) const;

 private:
  mutable std::mutex mutex_;
  size_t capacity_;
  std::map<std::string, SharedBytes> files_;
  std::deque<std::string> order_;
};

// Pictures that stand for a phone's screen in its screenshots until taken
// back (the admin channel's /admin/phones/screenshot): any bytes, so tests
// can serve a huge or a broken preview.
class GivenScreens {
 public:
  void Give(const std::string& padcode, std::string bytes) {
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    std::lock_guard<std::mutex> lock(mutex_);
    screens_[padcode] = std::move(shared);
  }
  void TakeBack(const std::string& padcode) {
    std::lock_guard<std::mutex> lock(mutex_);
    screens_.erase(padcode);
  }
  // Null when the phone shows its own screen.
  SharedBytes Of(const std::string& padcode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = screens_.find(padcode);
    return it == screens_.end() ? nullptr : it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, SharedBytes> screens_;
};

}  // namespace cloudsim
