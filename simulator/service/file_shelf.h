// Pictures served under "files/": QR codes and screenshots, kept in memory.
// The oldest are forgotten beyond a bound, since previews are asked for
// without end.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace cloudsim {

class FileShelf {
 public:
  // 300 screenshots of ~100 KB: enough for every preview in flight.
  explicit FileShelf(size_t capacity = 300) : capacity_(capacity) {}
  void Put(const std::string& name, std::string bytes);
  std::optional<std::string> Get(const std::string& name) const;

 private:
  mutable std::mutex mutex_;
  size_t capacity_;
  std::map<std::string, std::string> files_;
  std::deque<std::string> order_;
};

}  // namespace cloudsim
