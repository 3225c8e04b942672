/*
 * Opens folders one path component at a time with O_NOFOLLOW, so no symbolic link on the way is
 * followed, optionally creating missing ones, and when acting for root rejects any folder not
 * owned by root or writable by group or others. A failure returns an OpenedFolder with no
 * descriptor, naming the fault, the path reached and errno. OpenWritableFolder resolves links
 * first for ordinary users but keeps the literal path and root checks for the super user;
 * RemoveTreeAt deletes a tree through descriptors.
 */
#include "base/folder_handle.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/shell_folders.h"

namespace yc {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Empty components from repeated or edge slashes are dropped: "a//b/" gives "a" and "b".
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// What keeps a folder from being trusted by root; kNone when nothing does.
FolderFault RootFault(const struct stat& st) {
  if (st.st_uid != 0) return FolderFault::kNotRoots;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return FolderFault::kWritableByOthers;
  return FolderFault::kNone;
}

// Takes the result by value so counts such as created, set before the failure, stay in what is
// returned.
OpenedFolder Fail(OpenedFolder out, FolderFault fault, std::string at, int error = 0) {
  out.fd = UniqueFd();
  out.fault = fault;
  out.at = std::move(at);
  out.error = error;
  return out;
}

// Why `name` in `dir` could not be entered as a folder.
FolderFault FaultOfEntry(int dir, const std::string& name, int openError, int& error) {
  struct stat st{};
  // AT_SYMLINK_NOFOLLOW looks at the entry itself, so a link is reported as a link.
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    error = errno;
    return errno == ENOENT ? FolderFault::kMissing : FolderFault::kSystem;
  }
  if (S_ISLNK(st.st_mode)) return FolderFault::kLink;
  if (!S_ISDIR(st.st_mode)) return FolderFault::kNotFolder;
  // The entry is a folder that still could not be opened, so the openat errno is reported.
  error = openError;
  return FolderFault::kSystem;
}

// Empties the folder `fd` of every entry, links removed and never followed.
bool EmptyFolder(int fd) {
  // A descriptor of its own: a copy would share the reading position.
  const int listFd = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return false;
  DIR* dir = fdopendir(listFd);
  if (!dir) {
    close(listFd);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  bool ok = true;
  // Every entry is tried even after a failure, since the call comes before the &&.
  for (const std::string& name : names) ok = RemoveTreeAt(fd, name) && ok;
  return ok;
}

}  // namespace

OpenedFolder OpenFolderNoLinks(const std::string& trusted, const std::string& path, const FolderAccess& access) {
  OpenedFolder out;
  const std::string base = trusted.empty() ? "/" : trusted;
  const std::string baseSlash = base.back() == '/' ? base : base + "/";
  // Compared with trailing slashes, so a base "/usr" does not admit "/usrlocal".
  if (path.empty() || path.front() != '/' || base.front() != '/' ||
      (path + (path.back() == '/' ? "" : "/")).rfind(baseSlash, 0) != 0)
    return Fail(std::move(out), FolderFault::kSystem, path, EINVAL);
  // The base itself is opened with links followed; only the components below it are opened
  // without.
  UniqueFd dir(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.ok()) return Fail(std::move(out), FolderFault::kSystem, base, errno);
  struct stat st{};
  if (access.rootOnly) {
    if (fstat(dir.get(), &st) != 0) return Fail(std::move(out), FolderFault::kSystem, base, errno);
    if (const FolderFault fault = RootFault(st); fault != FolderFault::kNone) return Fail(std::move(out), fault, base);
  }
  // at rebuilds the path reached, for error reports; with base "/" it starts empty and becomes
  // "/etc", then "/etc/x".
  std::string at = baseSlash.substr(0, baseSlash.size() - 1);
  for (const std::string& part : Components(std::string_view(path).substr(baseSlash.size()))) {
    at += "/" + part;
    // "." and ".." are refused so the walk cannot climb out of the base.
    if (part == "." || part == "..") return Fail(std::move(out), FolderFault::kSystem, at, EINVAL);
    bool made = false;
    UniqueFd next(openat(dir.get(), part.c_str(), kFolderFlags));
    if (!next.ok() && errno == ENOENT && access.create) {
      made = mkdirat(dir.get(), part.c_str(), access.mode) == 0;
      // EEXIST means another process made it first; the folder is then opened as if found.
      if (!made && errno != EEXIST) return Fail(std::move(out), FolderFault::kSystem, at, errno);
      next = UniqueFd(openat(dir.get(), part.c_str(), kFolderFlags));
    }
    if (!next.ok()) {
      int error = errno;
      const FolderFault fault = FaultOfEntry(dir.get(), part, error, error);
      return Fail(std::move(out), fault, at, error);
    }
    if (fstat(next.get(), &st) != 0) return Fail(std::move(out), FolderFault::kSystem, at, errno);
    if (made) {
      // Made here: it must still be this process's, and it gets its mode
      // whatever the umask.
      if (st.st_uid != geteuid()) return Fail(std::move(out), FolderFault::kNotRoots, at);
      if (fchmod(next.get(), access.mode) != 0) return Fail(std::move(out), FolderFault::kSystem, at, errno);
      // st is updated so the root check below sees the mode just set.
      st.st_mode = (st.st_mode & ~07777) | access.mode;
      ++out.created;
    }
    if (access.rootOnly)
      if (const FolderFault fault = RootFault(st); fault != FolderFault::kNone) return Fail(std::move(out), fault, at);
    dir = std::move(next);
  }
  out.fd = std::move(dir);
  return out;
}

OpenedFolder JudgeFolderForRoot(const std::string& path) {
  OpenedFolder judged = OpenFolderNoLinks("/", path, {.create = false, .mode = 0755, .rootOnly = true});
  // For root's judgment a missing part is no fault: what exists along the path passed the checks.
  if (judged.fault == FolderFault::kMissing) judged.fault = FolderFault::kNone;
  return judged;
}

std::string RealFolderPath(const std::string& folder) {
  // The folder must end in '/'. realpath resolves the longest existing prefix and the rest is
  // appended literally: if "/home/u/link" resolves to "/data/x", then "/home/u/link/new/" gives
  // "/data/x/new/".
  std::string existing = folder.substr(0, folder.size() - 1);
  std::string rest = "/";
  for (;;) {
    // When no prefix resolves, the folder comes back unchanged.
    if (existing.empty()) return folder;
    if (char* real = realpath(existing.c_str(), nullptr)) {
      std::string out = real;
      free(real);
      // realpath of "/" is "/", which is cut so the result does not begin with two slashes.
      if (out.back() == '/') out.pop_back();
      return out + rest;
    }
    const size_t slash = existing.rfind('/');
    rest = existing.substr(slash) + rest;
    existing.resize(slash);
  }
}

OpenedFolder OpenWritableFolder(const std::string& path, bool create, mode_t mode) {
  if (path.empty() || path.front() != '/') {
    OpenedFolder out;
    return Fail(std::move(out), FolderFault::kSystem, path, EINVAL);
  }
  if (!IsSuperUser())
    return OpenFolderNoLinks("/", RealFolderPath(path.back() == '/' ? path : path + "/"), {create, mode, false});
  return OpenFolderNoLinks(TrustedBaseFor(path), path, {create, mode, true});
}

std::string TrustedBaseFor(const std::string& path) {
  // The sysroot stands in for "/"; the folders below it are judged.
  const std::string root = SysRoot();
  // With a sysroot of "/srv/root", "/srv/root/etc/x" is judged from "/srv/root"; every other path
  // from "/".
  return !root.empty() && path.rfind(root + "/", 0) == 0 ? root : "/";
}

bool RemoveTreeAt(int dir, const std::string& name) {
  // Only a single plain name is accepted, never a path.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  // Without flags unlinkat removes files and links themselves; an entry already gone counts as
  // removed.
  if (unlinkat(dir, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  // Unlinking a folder fails with EISDIR on Linux and may give EPERM elsewhere; any other error
  // ends the attempt.
  if (errno != EISDIR && errno != EPERM) return false;
  UniqueFd folder(openat(dir, name.c_str(), kFolderFlags));
  if (!folder.ok()) return false;
  const bool emptied = EmptyFolder(folder.get());
  // The folder is removed even when emptying partly failed, but the result is true only if both
  // succeeded.
  return (unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) && emptied;
}

}  // namespace yc
