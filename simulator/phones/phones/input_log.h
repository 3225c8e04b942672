// The phones' input log: JSON lines appended to one file (flushed per line)
// and kept per phone in memory. Any phone thread may write.
#pragma once

#include <json/json.h>

#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace simphones {

class InputLog {
 public:
  explicit InputLog(const std::string& path);
  ~InputLog();

  // Adds "phone" and "time" (ms since the epoch) to entry and logs it.
  void Write(const std::string& padCode, Json::Value entry);
  std::vector<std::string> Lines(const std::string& padCode) const;
  void SetObserver(std::function<void(const std::string&, const std::string&)> observer);

 private:
  mutable std::mutex mutex_;
  FILE* file_ = nullptr;
  std::map<std::string, std::vector<std::string>> lines_;
  std::function<void(const std::string&, const std::string&)> observer_;
};

}  // namespace simphones
