/*
 * Works out folder paths from the XDG environment variables, the user's home and the effective
 * user id. A non-empty YC_SYSROOT moves every result under that root: the environment variables
 * are then ignored and the home becomes root/home/. HomeDir feeds the XDG homes. Those in turn
 * feed UserDir, which reads user-dirs.dirs from the config home, and ShellFolderPath, which maps
 * each ShellFolder to one of these paths. For the superuser, some folders map to system-wide
 * places instead. An empty string means the folder could not be worked out, and every non-empty
 * result ends in a slash.
 */
#include "base/shell_folders.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include "base/atomic_file.h"

namespace yc {
namespace {

// An empty path stays empty so that it still means "unknown". For example, "/home/u" becomes
// "/home/u/", and "/home/u/" is left unchanged.
std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// An environment folder counts only when absolute, as the XDG rules say, and
// never under a sysroot.
std::string EnvFolder(const char* name) {
  // Under a sysroot the process environment is not consulted at all, so results depend on the root
  // alone.
  if (!SysRoot().empty()) return {};
  const char* v = getenv(name);
  // A relative value such as "cache" is treated as unset, which makes the caller use its fallback.
  return v && v[0] == '/' ? WithSlash(v) : std::string();
}

std::string HomeRelative(const char* envName, const char* fallback) {
  std::string dir = EnvFolder(envName);
  if (!dir.empty()) return dir;
  const std::string home = HomeDir();
  // For example, with home "/home/u/", the fallback ".config/" gives "/home/u/.config/". With no
  // home the result is empty rather than a relative path.
  return home.empty() ? std::string() : home + fallback;
}

// XDG_DESKTOP_DIR and friends: the environment first, then the user's
// user-dirs.dirs (lines like XDG_DESKTOP_DIR="$HOME/Desktop").
std::string UserDir(const char* name, const char* fallback) {
  if (std::string dir = EnvFolder(name); !dir.empty()) return dir;
  const std::string home = HomeDir();
  if (home.empty()) return {};
  std::string text;
  // The file is read only when the config home is known and the read fully succeeds; otherwise the
  // default below is used.
  if (!XdgConfigHome().empty() && ReadWholeFile(XdgConfigHome() + "user-dirs.dirs", text) == ReadResult::kOk) {
    const std::string prefix = std::string(name) + "=\"";
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + pos, end - pos);
      pos = end + 1;
      // The prefix test runs first, so a blank line is skipped before back() is reached. Lines
      // whose value has no closing quote are skipped as well.
      if (line.substr(0, prefix.size()) != prefix || line.back() != '"') continue;
      std::string_view value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
      // For example, XDG_DESKTOP_DIR="$HOME/Desktop" with home "/home/u/" gives
      // "/home/u/Desktop/". The first usable matching line wins.
      if (value.substr(0, 6) == "$HOME/") return WithSlash(home + std::string(value.substr(6)));
      // An absolute value is placed under the sysroot. Other forms, such as relative paths or
      // other variables, fall through to later lines.
      if (!value.empty() && value.front() == '/') return WithSlash(SystemPath(value));
    }
  }
  // This default is used when the file is missing or has no usable line for this name.
  return home + fallback;
}

}  // namespace

// Trailing slashes are stripped so that appending "/home/" gives exactly one slash. For example,
// "/srv/r//" becomes "/srv/r", and an unset variable gives "".
std::string SysRoot() {
  const char* root = getenv("YC_SYSROOT");
  std::string s = root ? root : "";
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// With no sysroot, the absolute path comes back unchanged.
std::string SystemPath(std::string_view absolute) { return SysRoot() + std::string(absolute); }

bool IsSuperUser() { return geteuid() == 0; }

std::string HomeDir() {
  if (const std::string root = SysRoot(); !root.empty()) return root + "/home/";
  if (const char* home = getenv("HOME"); home && home[0] == '/') return WithSlash(home);
  // Without a usable HOME, the password entry of the effective user is tried. A relative directory
  // there is rejected too.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return WithSlash(pw->pw_dir);
  return {};
}

std::string XdgDataHome() { return HomeRelative("XDG_DATA_HOME", ".local/share/"); }
std::string XdgConfigHome() { return HomeRelative("XDG_CONFIG_HOME", ".config/"); }
std::string XdgStateHome() { return HomeRelative("XDG_STATE_HOME", ".local/state/"); }
std::string XdgCacheHome() { return HomeRelative("XDG_CACHE_HOME", ".cache/"); }

std::string ShellFolderPath(ShellFolder folder) {
  // Keeps an unknown data home empty instead of returning a bare relative name like "fonts/".
  auto underDataHome = [](const char* sub) {
    const std::string data = XdgDataHome();
    return data.empty() ? std::string() : data + sub;
  };
  switch (folder) {
    case ShellFolder::kDocuments: return UserDir("XDG_DOCUMENTS_DIR", "Documents/");
    case ShellFolder::kDesktop: return UserDir("XDG_DESKTOP_DIR", "Desktop/");
    case ShellFolder::kPictures: return UserDir("XDG_PICTURES_DIR", "Pictures/");
    case ShellFolder::kRoamingData: return XdgConfigHome();
    case ShellFolder::kLocalData: return XdgDataHome();
    case ShellFolder::kProgramFiles: {
      // Only the superuser gets the system-wide folder, still placed under the sysroot.
      if (IsSuperUser()) return SystemPath("/opt/");
      const std::string home = HomeDir();
      return home.empty() ? std::string() : home + ".local/opt/";
    }
    case ShellFolder::kFonts:
      return IsSuperUser() ? SystemPath("/usr/local/share/fonts/") : underDataHome("fonts/");
    case ShellFolder::kStartMenu:
      return IsSuperUser() ? SystemPath("/usr/local/share/applications/") : underDataHome("applications/");
    // The temporary folder sits under the data home for every user, including the superuser.
    case ShellFolder::kTemp: return underDataHome("Temp/");
  }
  // Reached only for values outside the enumerators handled above.
  return {};
}

}  // namespace yc
