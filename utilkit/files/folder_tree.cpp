// Walking, measuring and deleting folder trees through directory handles, so
// a symbolic link met on the way is handled as the link itself and never
// leads out of the tree.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <thread>

#include "base/paths.h"
#include "files/files_core.h"
#include "files/uk_files.h"

namespace {

struct Entry {
  std::string name;
  bool folder = false;  // a real folder, not a link to one
  uint64_t size = 0;    // regular files only
};

// The entries of the open folder `fd`, in byte order of their names. Takes
// ownership of `fd`.
bool ReadEntries(int fd, std::vector<Entry>& out) {
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  while (const dirent* d = readdir(dir)) {
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    Entry e{std::string(name)};
    struct stat st{};
    if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      e.folder = S_ISDIR(st.st_mode);
      if (S_ISREG(st.st_mode)) e.size = static_cast<uint64_t>(st.st_size);
    }
    out.push_back(std::move(e));
  }
  closedir(dir);
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return true;
}

int OpenFolderAt(int parent, const char* name) {
  return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Calls `visit` for every entry of the tree, each folder before its own tree.
void Walk(int fd, const CString& prefix, const std::function<void(const CString&, const Entry&)>& visit) {
  std::vector<Entry> entries;
  const int own = dup(fd);
  if (own < 0 || !ReadEntries(own, entries)) return;
  for (const Entry& e : entries) {
    const CString path = prefix + CString::FromUtf8(e.name) + (e.folder ? u"/" : u"");
    visit(path, e);
    if (!e.folder) continue;
    const int sub = OpenFolderAt(fd, e.name.c_str());
    if (sub < 0) continue;
    Walk(sub, path, visit);
    close(sub);
  }
}

// Opens the folder a caller named; a missing trailing separator is supplied
// so that entry paths never run into the folder's own name.
int OpenTop(const CString& folder, CString& prefix) {
  std::string native;
  if (!uk::NativePath(folder, native)) return -1;
  prefix = folder;
  if (!yc::IsPathSeparator(prefix[prefix.GetLength() - 1])) prefix += u'/';
  return open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool UnlinkWithRetries(int dirFd, const char* name, int flags) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (unlinkat(dirFd, name, flags) == 0 || errno == ENOENT) return true;
  }
  return false;
}

// Empties the open folder `fd`; failures inside are left to show in the
// final removal of the top folder.
void EmptyFolder(int fd) {
  std::vector<Entry> entries;
  const int own = dup(fd);
  if (own < 0 || !ReadEntries(own, entries)) return;
  for (const Entry& e : entries) {
    if (e.folder) {
      const int sub = OpenFolderAt(fd, e.name.c_str());
      if (sub >= 0) {
        EmptyFolder(sub);
        close(sub);
      }
      unlinkat(fd, e.name.c_str(), AT_REMOVEDIR);
    } else {
      UnlinkWithRetries(fd, e.name.c_str(), 0);
    }
  }
}

}  // namespace

int UK_TravelFolder(CString folder, std::vector<CString>& out) {
  out.clear();
  CString prefix;
  const int fd = OpenTop(folder, prefix);
  if (fd < 0) return 0;
  Walk(fd, prefix, [&out](const CString& path, const Entry&) { out.push_back(path); });
  close(fd);
  return 1;
}

uint64_t UK_GetFolderLength(CString folder) {
  CString prefix;
  const int fd = OpenTop(folder, prefix);
  if (fd < 0) return 0;
  uint64_t total = 0;
  Walk(fd, prefix, [&total](const CString&, const Entry& e) {
    total = e.size > std::numeric_limits<uint64_t>::max() - total ? std::numeric_limits<uint64_t>::max()
                                                                   : total + e.size;
  });
  close(fd);
  return total;
}

int UK_DeleteDirectory(CString folder) {
  std::string native;
  if (!uk::NativePath(folder, native) || native.front() != '/') return 0;
  const std::filesystem::path normal = std::filesystem::path(native).lexically_normal();
  std::string target = normal.string();
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  if (target == "/") return 0;
  const std::string parentPath(yc::DirOf(target));
  const std::string name = target.substr(parentPath.size());
  const int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return 0;
  const int fd = OpenFolderAt(parent, name.c_str());
  if (fd < 0) {
    close(parent);
    return 0;
  }
  EmptyFolder(fd);
  close(fd);
  const bool removed = unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
  close(parent);
  return removed ? 1 : 0;
}
