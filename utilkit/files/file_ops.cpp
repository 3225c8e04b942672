/*
 * Implements the file functions on native paths. Each function first converts its CString with
 * uk::NativePath and returns 0 or does nothing when that fails, then uses POSIX calls. Renames
 * refuse to replace an existing target. Existence and length share one non-blocking open followed
 * by fstat. Deletion tries a second time after a short pause.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "base/paths.h"
#include "files/files_core.h"
#include "files/uk_files.h"

namespace uk {

bool NativePath(const CString& path, std::string& out) { return yc::ToNativePath(path.str(), out) && !out.empty(); }

void CreateDirectoryChain(const std::string& path) {
  // Starting at index 1 skips the leading "/" of an absolute path; every later "/" creates the
  // prefix before it, so "/a/b/c" creates "/a" and "/a/b" but not "c". mkdir errors, such as an
  // existing folder, are ignored.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    // A doubled "/" would only repeat the previous prefix.
    if (path[slash - 1] == '/') continue;
    mkdir(path.substr(0, slash).c_str(), 0777);
  }
}

}  // namespace uk

namespace {

bool IsFolder(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A lone "/" is kept, so the root stays "/".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Renames without ever replacing an existing target.
int RenameNoReplace(const CString& oldPath, const CString& newPath) {
  std::string from, to;
  if (!uk::NativePath(oldPath, from) || !uk::NativePath(newPath, to)) return 0;
  // A folder written with a trailing "/" then names the same entry as without one.
  from = WithoutTrailingSlashes(from);
  to = WithoutTrailingSlashes(to);
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 1;
  // EINVAL or ENOSYS means the flag or the call is unsupported; any other errno, EEXIST included,
  // is a real failure.
  if (errno != EINVAL && errno != ENOSYS) return 0;
  // File systems without the no-replace flag: check, then rename.
  struct stat st{};
  // A target found by lstat, even a dangling link, refuses the rename; so does any lookup error
  // other than ENOENT.
  if (lstat(to.c_str(), &st) == 0 || errno != ENOENT) return 0;
  return rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

// The size of the regular file at `path`, measured on the opened file (a
// FIFO does not block the open); nothing for anything else.
std::optional<uint64_t> RegularFileSize(const CString& path) {
  std::string native;
  if (!uk::NativePath(path, native)) return std::nullopt;
  // O_NONBLOCK makes opening a FIFO that has no writer return at once.
  const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  if (!regular) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

}  // namespace

int UK_IsFileExist(CString path) { return RegularFileSize(path) ? 1 : 0; }

void UK_CreateDir(CString folder) {
  std::string native;
  if (!uk::NativePath(folder, native) || IsFolder(native)) return;
  // The added "/" makes the chain create the last component too: "/a/b" becomes "/a/b/" and
  // creates "/a" and "/a/b".
  if (native.back() != '/') native += '/';
  uk::CreateDirectoryChain(native);
}

void UK_CreatePath(CString path) {
  std::string native;
  if (uk::NativePath(path, native)) uk::CreateDirectoryChain(native);
}

int UK_FolderRename(CString oldPath, CString newPath) { return RenameNoReplace(oldPath, newPath); }
int UK_FileRename(CString oldPath, CString newPath) { return RenameNoReplace(oldPath, newPath); }

int UK_DeleteFile(CString path) {
  std::string native;
  if (!uk::NativePath(path, native)) return 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (unlink(native.c_str()) == 0) return 1;
  }
  return 0;
}

// An empty file and an unreadable one both give 0.
uint64_t UK_GetFileLength(CString path) { return RegularFileSize(path).value_or(0); }
