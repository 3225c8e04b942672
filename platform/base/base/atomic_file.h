// Whole-file reads and all-or-nothing file replacement, for stores that
// several threads or processes rewrite (settings files, the registry store,
// launchers, downloads).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace yc {

// Writes all of `bytes` to `fd`, through interruptions; false when a write
// fails.
bool WriteAll(int fd, std::string_view bytes);

enum class ReadResult { kOk, kMissing, kError };
ReadResult ReadWholeFile(const std::string& path, std::string& out);

// Writes `bytes` to a temporary file beside `path`, flushes it and renames it
// over `path`, so readers see the old file or the new one, never a part. An
// existing file keeps its mode; a new one gets `newMode` less the umask. On
// failure `path` is untouched and no temporary file stays behind.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t newMode = 0666);

// An exclusive flock on a folder, held for the object's lifetime. Writers
// that read, change and replace a file in the folder hold it so that no
// update is lost; readers need none, as replacement is atomic.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace yc
