// Any thread of any program of the suite; several processes append to the
// same file, so each line is written under an exclusive flock on it.
#include "base/failure_log.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "base/atomic_file.h"
#include "base/shell_folders.h"
#include "base/unique_fd.h"

namespace yc {
namespace {

constexpr size_t kMaxLogBytes = size_t(1) << 20;
constexpr size_t kMaxTextBytes = 1000;
// Each attempt that finds the file moved by another writer opens it afresh.
constexpr int kAttempts = 4;

// A folder root may write in: root's and writable by nobody else. A sticky
// folder (/tmp) may be passed through: nobody else can move what root made
// in it.
bool RootMayWriteIn(int folder, bool passedThrough) {
  struct stat st{};
  if (fstat(folder, &st) != 0 || st.st_uid != 0) return false;
  if (!(st.st_mode & (S_IWGRP | S_IWOTH))) return true;
  return passedThrough && (st.st_mode & S_ISVTX);
}

// The folder opened one name at a time from "/", each missing one made
// private. Root follows no link and takes only folders that no other user
// can change, so nobody can steer its lines into another file.
UniqueFd OpenFolder(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return UniqueFd();
  const bool root = geteuid() == 0;
  const int follow = root ? O_NOFOLLOW : 0;
  UniqueFd dir(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  size_t at = 1;
  while (dir.ok() && at < folder.size()) {
    size_t end = folder.find('/', at);
    if (end == std::string::npos) end = folder.size();
    const std::string name = folder.substr(at, end - at);
    const bool last = end + 1 >= folder.size();
    at = end + 1;
    if (name.empty() || name == ".") continue;
    if (root && !RootMayWriteIn(dir.get(), true)) return UniqueFd();
    int next = openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | follow);
    // Another writer may make it at the same moment.
    if (next < 0 && errno == ENOENT && (mkdirat(dir.get(), name.c_str(), 0700) == 0 || errno == EEXIST))
      next = openat(dir.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | follow);
    dir = UniqueFd(next);
    if (dir.ok() && last && root && !RootMayWriteIn(dir.get(), false)) return UniqueFd();
  }
  return dir;
}

// Cut to at most `bytes`, never inside a UTF-8 character.
std::string_view CutUtf8(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

const FailureLogFile* ProcessLog() {
  static const FailureLogFile* const log = []() -> const FailureLogFile* {
    const std::string folder = FailureLogFolder();
    return folder.empty() ? nullptr : new FailureLogFile(folder, kMaxLogBytes);
  }();
  return log;
}

}  // namespace

FailureLogFile::FailureLogFile(std::string folder, size_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes < 2 ? 2 : maxBytes) {
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

bool FailureLogFile::Append(std::string_view text) const {
  std::string line(CutUtf8(text, maxBytes_ - 1));
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  line += '\n';
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const UniqueFd dir = OpenFolder(folder_);
    if (!dir.ok()) return false;
    // Non-blocking, so a pipe put in the file's place cannot hold the caller.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    const UniqueFd file(openat(dir.get(), kFileName, kFlags, 0600));
    if (!file.ok()) return false;
    while (flock(file.get(), LOCK_EX) != 0)
      if (errno != EINTR) return false;
    struct stat held{}, named{};
    if (fstat(file.get(), &held) != 0 || !S_ISREG(held.st_mode)) return false;
    // Another writer moved the file aside while this one waited for it.
    if (fstatat(dir.get(), kFileName, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != held.st_ino ||
        named.st_dev != held.st_dev)
      continue;
    if (held.st_size > 0 && size_t(held.st_size) + line.size() > maxBytes_) {
      // The older copy gives way: the two files together stay bounded.
      if (renameat(dir.get(), kFileName, dir.get(), kOlderFileName) != 0) return false;
      continue;
    }
    return WriteAll(file.get(), line);
  }
  return false;
}

std::string FailureLogFolder() {
  const std::string state = XdgStateHome();
  return state.empty() ? std::string() : state + "yaochuan/";
}

bool FailureLogOn() {
  static const bool on = [] {
    const char* value = std::getenv("YC_LOG");
    return value && *value && std::strcmp(value, "0") != 0;
  }();
  return on;
}

void LogFailure(const char* format, ...) {
  if (!FailureLogOn()) return;
  try {
    const FailureLogFile* log = ProcessLog();
    if (!log) return;
    // Room beyond the cut, to see whether it falls inside a character.
    char text[kMaxTextBytes + 8];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char head[128];
    std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d.%03ld %d %s: ", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, now.tv_nsec / 1000000,
                  int(getpid()), program_invocation_short_name);
    const std::string_view formatted(text, std::min(size_t(length), sizeof text - 1));
    log->Append(std::string(head) + std::string(CutUtf8(formatted, kMaxTextBytes)));
  } catch (...) {
    // Out of memory: the line is lost, the caller goes on.
  }
}

void LogCaughtException(const char* where) {
  if (!FailureLogOn()) return;
  const std::exception_ptr caught = std::current_exception();
  if (!caught) return;
  try {
    std::rethrow_exception(caught);
  } catch (const std::exception& e) {
    LogFailure("%s: exception: %s", where, e.what());
  } catch (...) {
    LogFailure("%s: unknown exception", where);
  }
}

}  // namespace yc
