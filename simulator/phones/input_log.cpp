// Any phone thread; the observer is called after the lock is released.
#include "phones/input_log.h"

#include <chrono>

namespace simphones {

InputLog::InputLog(const std::string& path) {
  // The "e" mode flag sets close-on-exec. An empty path, or a failed fopen, leaves file_ null, and
  // entries then live only in memory.
  if (!path.empty()) file_ = std::fopen(path.c_str(), "ae");
}

InputLog::~InputLog() {
  if (file_) std::fclose(file_);
}

// entry arrives by value, so adding the phone code and the wall-clock time in milliseconds never
// touches the caller's object.
void InputLog::Write(const std::string& padCode, Json::Value entry) {
  entry["phone"] = padCode;
  entry["time"] = Json::Int64(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  Json::StreamWriterBuilder builder;
  // No indentation keeps each entry on one line, so the file holds one JSON object per line.
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  const std::string line = Json::writeString(builder, entry);
  std::function<void(const std::string&, const std::string&)> observer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_[padCode].push_back(line);
    if (file_) {
      std::fprintf(file_, "%s\n", line.c_str());
      std::fflush(file_);
    }
    // The copy lets SetObserver replace the callback while this one runs, and lets the observer
    // call Lines without deadlocking.
    observer = observer_;
  }
  if (observer) observer(padCode, line);
}

std::vector<std::string> InputLog::Lines(const std::string& padCode) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = lines_.find(padCode);
  // Returns a copy, so callers read without holding the lock; an unknown code gives an empty list.
  return it == lines_.end() ? std::vector<std::string>() : it->second;
}

void InputLog::SetObserver(std::function<void(const std::string&, const std::string&)> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  observer_ = std::move(observer);
}

}  // namespace simphones
