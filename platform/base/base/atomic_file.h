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

// The whole regular file `name` in the open folder `dir`, not following a
// link.
ReadResult ReadFileAt(int dir, const std::string& name, std::string& out);

// Writes `bytes` to a temporary file beside `path`, flushes it and renames it
// over `path`, so readers see the old file or the new one, never a part. An
// existing file keeps its mode; a new one gets `newMode` less the umask. On
// failure `path` is untouched and no temporary file stays behind.
bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t newMode = 0666);

// Writes `bytes` as `name` in the open folder `dir`: a new file made
// exclusively, given `mode` (and, when `owner` is not -1, that owner and
// group) before its first byte, then renamed over the old one. On failure
// nothing changes.
bool ReplaceFileAt(int dir, const std::string& name, std::string_view bytes, mode_t mode,
                   uid_t owner = static_cast<uid_t>(-1), gid_t group = static_cast<gid_t>(-1));

// An exclusive flock on a folder, held for the object's lifetime. Writers
// that read, change and replace a file in the folder hold it so that no
// update is lost; readers need none, as replacement is atomic.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  // The folder already opened as `folderFd`.
  explicit FolderLock(int folderFd);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool locked() const { return fd_ >= 0; }

 private:
  // `fd` locked, or -1 (closed) when the lock could not be taken.
  static int Locked(int fd);
  int fd_ = -1;
};

}  // namespace yc
