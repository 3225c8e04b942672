#include "zip_extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "base/folder_handle.h"
#include "base/zip_memory.h"

namespace ycsetup {
namespace {

constexpr size_t kMaxNameBytes = 1024;
constexpr size_t kMaxPartBytes = 255;
constexpr unsigned kUnixHost = 3;

using Fd = yc::UniqueFd;

int OpenFolderAt(int parent, const char* name) {
  return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Enters (creating where missing) each folder of `parts` below `top`; a link
// in the way fails the open. A folder made here gets `mode` whatever the
// umask.
Fd EnterFolders(int top, const std::vector<std::string>& parts, size_t count, unsigned mode) {
  Fd dir(fcntl(top, F_DUPFD_CLOEXEC, 0));
  for (size_t i = 0; i < count && dir.ok(); ++i) {
    const bool made = mkdirat(dir.get(), parts[i].c_str(), mode) == 0;
    if (!made && errno != EEXIST) return Fd();
    dir = Fd(OpenFolderAt(dir.get(), parts[i].c_str()));
    if (made && dir.ok() && fchmod(dir.get(), mode) != 0) return Fd();
  }
  return dir;
}

std::vector<std::string> SplitName(std::string_view name) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t slash = name.find('/', start);
    const size_t end = slash == std::string_view::npos ? name.size() : slash;
    parts.emplace_back(name.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string TemporaryName(const std::string& name) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return "." + name.substr(0, 200) + ".part" + std::to_string(random() % 1000000000);
}

// Writes the open entry into `dir` as `name`: a temporary file first, with
// its owner and mode before its first byte, renamed over the old one only
// when every byte and the CRC were right. Records what failed in `result`.
bool WriteEntry(unzFile zip, int dir, const std::string& name, const FileAccess& access, bool chown,
                std::vector<char>& buffer, ExtractResult& result) {
  std::string temp;
  Fd out;
  for (int attempt = 0; attempt < 8 && !out.ok(); ++attempt) {
    temp = TemporaryName(name);
    out = Fd(openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.ok() && errno != EEXIST) break;
  }
  if (!out.ok()) {
    result.error = errno;
    return false;
  }
  bool ok = (!chown || fchown(out.get(), access.owner, access.group) == 0) && fchmod(out.get(), access.mode) == 0;
  if (!ok) result.error = errno;
  while (ok) {
    const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n == 0) break;
    if (n < 0) {
      ok = false;
      result.damaged = true;
    } else if (!WriteAll(out.get(), buffer.data(), static_cast<size_t>(n))) {
      ok = false;
      result.error = errno ? errno : EIO;
    }
  }
  if (unzCloseCurrentFile(zip) != UNZ_OK && ok) {
    ok = false;
    result.damaged = true;
  }
  if (ok && renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
    ok = false;
    result.error = errno;
  }
  if (!ok) unlinkat(dir, temp.c_str(), 0);
  return ok;
}

// The permission bits a file gets: the whole mask for a file the zip marks
// executable (Unix zips only), the mask less the execute bits for any other.
mode_t FileMode(const unz_file_info64& info, unsigned mask) {
  const bool executable = (info.version >> 8) == kUnixHost && ((info.external_fa >> 16) & 0111) != 0;
  return executable ? mask : mask & 0666;
}

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// minizip opens no zip without entries; such a zip is only its end record
// (with an optional comment), which is checked here instead.
bool IsEmptyZip(const unsigned char* data, size_t size) {
  constexpr size_t kEndRecord = 22;
  for (size_t comment = 0; comment <= 0xFFFF && comment + kEndRecord <= size; ++comment) {
    const unsigned char* end = data + size - kEndRecord - comment;
    if (end[0] == 'P' && end[1] == 'K' && end[2] == 5 && end[3] == 6 && Le16(end + 20) == comment)
      return size == kEndRecord + comment && Le16(end + 8) == 0 && Le16(end + 10) == 0;
  }
  return false;
}

// Makes the target and the folders above it that are missing, each with the
// mask's folder mode whatever the umask.
bool MakeTarget(const std::string& target, unsigned mask) {
  std::string path = target;
  if (path.back() != '/') path += '/';
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), mask) == 0) chmod(folder.c_str(), mask);
  }
  struct stat st{};
  return stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool IsSafeEntryName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameBytes || name.front() == '/') return false;
  if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
  std::string_view body(name);
  if (body.back() == '/') body.remove_suffix(1);
  for (const std::string& part : SplitName(body))
    if (part.empty() || part == "." || part == ".." || part.size() > kMaxPartBytes) return false;
  return true;
}

ExtractResult ExtractZipAt(const void* data, size_t size, int target, ExtractProgress& progress,
                           const ExtractOptions& options) {
  ExtractResult result;
  result.damaged = true;
  progress.index = 0;
  progress.count = 0;
  unzFile zip = yc::OpenZipInMemory(data, size);
  if (!zip) {
    result.damaged = !IsEmptyZip(static_cast<const unsigned char*>(data), size);
    result.ok = !result.damaged;
    return result;
  }
  struct Closer {
    unzFile z;
    ~Closer() { unzClose(z); }
  } closer{zip};

  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry > 1000000) return result;
  const int count = static_cast<int>(global.number_entry);
  progress.count = count;
  result.damaged = false;

  std::vector<char> buffer(256 * 1024);
  std::vector<char> nameBuffer(kMaxNameBytes + 2);
  for (int i = 0; i < count; ++i) {
    progress.index = i;
    unz_file_info64 info{};
    std::fill(nameBuffer.begin(), nameBuffer.end(), 0);
    if ((i > 0 && unzGoToNextFile(zip) != UNZ_OK) ||
        unzGetCurrentFileInfo64(zip, &info, nameBuffer.data(), static_cast<uLong>(nameBuffer.size() - 1), nullptr, 0,
                                nullptr, 0) != UNZ_OK ||
        info.size_filename > kMaxNameBytes) {
      result.damaged = true;
      return result;
    }
    result.entry.assign(nameBuffer.data(), info.size_filename);
    const std::string& name = result.entry;
    if (!IsSafeEntryName(name)) {
      result.damaged = true;
      return result;
    }
    const bool folder = name.back() == '/';
    std::vector<std::string> parts = SplitName(folder ? std::string_view(name).substr(0, name.size() - 1) : name);
    if (std::find(result.written.begin(), result.written.end(), parts.front()) == result.written.end())
      result.written.push_back(parts.front());
    const Fd dir = EnterFolders(target, parts, folder ? parts.size() : parts.size() - 1, options.modeMask);
    if (!dir.ok()) {
      result.error = errno;
      return result;
    }
    if (folder) continue;
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
      result.damaged = true;
      return result;
    }
    const auto special = options.access.find(name);
    const bool own = special != options.access.end();
    const FileAccess access = own ? special->second : FileAccess{0, 0, FileMode(info, options.modeMask)};
    if (!WriteEntry(zip, dir.get(), parts.back(), access, own, buffer, result)) return result;
  }
  // Everything is on disk before the install is reported done: one flush
  // of the file system costs far less than one a file.
  if (syncfs(target) != 0) {
    result.error = errno;
    return result;
  }
  result.entry.clear();
  result.ok = true;
  progress.index = count;
  return result;
}

bool ExtractZip(const void* data, size_t size, const std::string& target, ExtractProgress& progress,
                const ExtractOptions& options) {
  progress.index = 0;
  progress.count = 0;
  if (target.empty() || target.front() != '/' || !MakeTarget(target, options.modeMask)) return false;
  const std::string bare = target.back() == '/' ? target.substr(0, target.size() - 1) : target;
  const Fd top(open(bare.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return top.ok() && ExtractZipAt(data, size, top.get(), progress, options).ok;
}

}  // namespace ycsetup
