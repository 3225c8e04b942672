/*
 * Reads whole regular files and replaces files all at once: new content goes to a hidden temporary
 * file in the target's own folder, is flushed, renamed over the target and the folder flushed.
 * FolderLock holds an exclusive flock on a folder for writers that read, change and replace a file
 * there.
 */
#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/paths.h"

namespace yc {
namespace {

// A fresh hidden name beside `name` in the same folder.
std::string TemporaryName(std::string_view name) {
  // Six random bytes give twelve hex digits; if getrandom fails or comes up short, bytes of the
  // process id are used, the shift cycling 0, 8, 16, 24, 0, 8.
  unsigned char r[6] = {};
  if (getrandom(r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) {
    const auto pid = static_cast<unsigned>(getpid());
    for (size_t i = 0; i < sizeof r; ++i) r[i] = static_cast<unsigned char>(pid >> (i % 4 * 8));
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string suffix;
  for (unsigned char b : r) {
    suffix += kDigits[b >> 4];
    suffix += kDigits[b & 15];
  }
  return "." + std::string(name.substr(0, 200)) + "." + suffix + ".tmp";
}

std::string TempNameBeside(const std::string& path) {
  const std::string_view dir = DirOf(path);
  // The name after the folder part becomes the temporary name and is put back after that folder
  // part, so the rename stays within one folder.
  return std::string(dir) + TemporaryName(std::string_view(path).substr(dir.size()));
}

// Reads the open file `fd` whole, and closes it.
ReadResult ReadOpened(int fd, std::string& out) {
  out.clear();
  struct stat st{};
  // Anything but a regular file, such as a folder or FIFO, is refused before reading.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ReadResult::kError;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      out.clear();
      return ReadResult::kError;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return ReadResult::kOk;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

ReadResult ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kError;
  return ReadOpened(fd, out);
}

ReadResult ReadFileAt(int dir, const std::string& name, std::string& out) {
  out.clear();
  // O_NONBLOCK keeps the open from waiting on a FIFO, which ReadOpened then refuses; a symbolic
  // link fails to open and gives kError.
  const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kError;
  return ReadOpened(fd, out);
}

bool ReplaceFileAt(int dir, const std::string& name, std::string_view bytes, mode_t mode, uid_t owner, gid_t group) {
  std::string temp;
  int fd = -1;
  // Up to eight fresh names are tried, and only a name clash (EEXIST) is retried; O_EXCL never
  // opens an existing file.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temp = TemporaryName(name);
    fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // Owner and mode come before the first byte: a secret is never readable
  // by anyone it is not meant for, not even while it is written.
  bool ok = (owner == static_cast<uid_t>(-1) || fchown(fd, owner, group) == 0) && fchmod(fd, mode) == 0 &&
            WriteAll(fd, bytes) && fsync(fd) == 0;
  // The descriptor is closed in every case, and a failing close also fails the replacement.
  ok = close(fd) == 0 && ok;
  ok = ok && renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
  if (!ok) {
    // errno is saved across the unlink so the caller sees the original failure.
    const int error = errno;
    unlinkat(dir, temp.c_str(), 0);
    errno = error;
    return false;
  }
  fsync(dir);
  return true;
}

bool ReplaceFile(const std::string& path, std::string_view bytes, mode_t newMode) {
  struct stat st{};
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return false;
  const std::string temp = TempNameBeside(path);
  // For an existing target the new file starts at 0600 and gets the old mode after writing; a new
  // target gets newMode less the umask.
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : newMode);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  if (ok && exists) ok = fchmod(fd, st.st_mode & 07777) == 0;
  if (ok) ok = fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  const std::string dir(DirOf(path).empty() ? std::string_view(".") : DirOf(path));
  // The folder fsync, which makes the rename durable, is best effort.
  if (const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

FolderLock::FolderLock(const std::string& folder)
    : fd_(Locked(open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))) {}

// A descriptor of its own, so the lock ends with this object whatever the
// caller's descriptor does.
FolderLock::FolderLock(int folderFd)
    : fd_(Locked(folderFd >= 0 ? openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1)) {}

int FolderLock::Locked(int fd) {
  if (fd < 0) return -1;
  int rc;
  // Blocks until the lock is free, retrying when a signal interrupts.
  do rc = flock(fd, LOCK_EX);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return fd;
  close(fd);
  return -1;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace yc
