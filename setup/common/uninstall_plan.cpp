/*
 * Decides what the uninstaller may delete. WhyNotRemovable checks a folder in order: not root,
 * absolute and normal with one trailing slash, free of links, no home folder, holding the running
 * uninstaller. ListTopLevel lists a folder's entries by name, and EntriesToRemove drops the kept
 * folders and the uninstaller's file from them, comparing paths through FolderKey.
 */
#include "uninstall_plan.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/shell_folders.h"

namespace ycsetup {
namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A folder text as compared: "/" separators, lower case, one trailing "/".
std::string FolderKey(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  if (!s.empty() && s.back() != '/') s += '/';
  return Lower(s);
}

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  free(real);
  return out;
}

bool IsHomeFolder(const std::string& folderNoSlash) {
  std::string home = yc::HomeDir();
  if (!home.empty() && RealPath(home) == folderNoSlash) return true;
  // Every account in the password database is checked, not only the caller's; a relative home or a
  // home of "/" is skipped.
  setpwent();
  bool found = false;
  while (const passwd* pw = getpwent()) {
    if (pw->pw_dir && pw->pw_dir[0] == '/' && std::string(pw->pw_dir).size() > 1 && RealPath(pw->pw_dir) == folderNoSlash) {
      found = true;
      break;
    }
  }
  endpwent();
  return found;
}

}  // namespace

bool IsRemovableInstallFolder(const std::string& folder, const std::string& uninstaller) {
  return WhyNotRemovable(folder, uninstaller).empty();
}

std::u16string WhyNotRemovable(const std::string& folder, const std::string& uninstaller) {
  if (folder == "/") return u"它是根目录";
  if (folder.size() < 2 || folder.front() != '/' || folder.back() != '/' ||
      std::filesystem::path(folder).lexically_normal().string() != folder)
    return u"它不是完整的目录路径";
  const std::string bare = folder.substr(0, folder.size() - 1);
  // realpath resolves links and "..", so a folder that is gone, or whose path holds a link, gives
  // an empty or different text.
  if (RealPath(bare) != bare) return u"它已不存在，或已被换成链接";
  if (IsHomeFolder(bare)) return u"它是用户的主目录";
  const std::string self = RealPath(uninstaller);
  // Example: folder "/opt/yc/", uninstaller "/opt/yc/uninst": the folder plus "uninst" resolves to
  // the uninstaller's own real path, which starts with the folder.
  if (self.empty() || RealPath(folder + std::filesystem::path(uninstaller).filename().string()) != self ||
      self.rfind(folder, 0) != 0)
    return u"此卸载程序不在其中";
  return {};
}

bool IsInsideInstallFolder(const std::string& folder, const std::string& installDir) {
  const std::string base = FolderKey(installDir), key = FolderKey(folder);
  // Example: installDir "/opt/YC", folder "/opt/yc/Lesson" give "/opt/yc/" and "/opt/yc/lesson/":
  // longer and prefixed, so inside; the install folder itself is not.
  return !folder.empty() && key.size() > base.size() && key.rfind(base, 0) == 0;
}

std::vector<TopLevelEntry> EntriesToRemove(const std::vector<TopLevelEntry>& entries, const std::string& installDir,
                                           const std::string& lessonDir, const std::string& cacheDir,
                                           const std::string& uninstallerName) {
  const std::string base = FolderKey(installDir);
  const std::string lesson = IsInsideInstallFolder(lessonDir, installDir) ? FolderKey(lessonDir) : std::string();
  const std::string cache = IsInsideInstallFolder(cacheDir, installDir) ? FolderKey(cacheDir) : std::string();
  std::vector<TopLevelEntry> out;
  for (const TopLevelEntry& e : entries) {
    // Only a folder's key ends in "/", so a file named like a kept folder never matches that
    // folder's key.
    const std::string key = base + Lower(e.name) + (e.folder ? "/" : "");
    if (!lesson.empty() && key.find(lesson) != std::string::npos) continue;
    if (!cache.empty() && key.find(cache) != std::string::npos) continue;
    if (!e.folder && e.name == uninstallerName) continue;
    out.push_back(e);
  }
  return out;
}

std::vector<TopLevelEntry> ListTopLevel(int folder) {
  std::vector<TopLevelEntry> out;
  // A descriptor of its own: a copy would share the reading position.
  const int listFd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (!dir) {
    if (listFd >= 0) close(listFd);
    return out;
  }
  while (const dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    struct stat st{};
    // A link, even to a folder, is listed as a file, as is an entry that fstatat cannot read.
    const bool isFolder = fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    out.push_back({name, isFolder});
  }
  closedir(dir);
  std::sort(out.begin(), out.end(), [](const TopLevelEntry& a, const TopLevelEntry& b) { return a.name < b.name; });
  return out;
}

}  // namespace ycsetup
