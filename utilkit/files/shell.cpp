/*
 * Hands paths to the desktop. UK_ShellExecute sorts its argument into a URL, a bare host name, an
 * executable or a document and opens each through the yc launcher calls. UK_CreateFileLnk turns a
 * Windows shortcut request into a .desktop entry.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "base/desktop_entry.h"
#include "base/launcher.h"
#include "base/paths.h"
#include "files/files_core.h"
#include "files/uk_files.h"
#include "text/text_core.h"

namespace {

// "scheme:..." with a scheme of two or more letters: "http://", "mailto:".
bool IsUrl(const std::u16string& s) {
  size_t i = 0;
  // The first character must be a letter; digits, "+", "-" and "." count only after it. The
  // two-letter minimum keeps "C:" drive paths out: "C:\x" stops at i=1, while "http:" reaches i=4
  // with ':' there.
  while (i < s.size() && ((s[i] >= u'a' && s[i] <= u'z') || (s[i] >= u'A' && s[i] <= u'Z') ||
                          (i > 0 && ((s[i] >= u'0' && s[i] <= u'9') || s[i] == u'+' || s[i] == u'-' || s[i] == u'.'))))
    ++i;
  return i >= 2 && i < s.size() && s[i] == u':';
}

bool IsExecutableFile(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool EndsWithNoCase(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    // Only ASCII is lower-cased, so `suffix` must be given in lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

int UK_ShellExecute(CString path) {
  const std::u16string& text = path.str();
  // Every branch returns 1, including this one, where nothing is opened.
  if (text.empty()) return 1;
  if (IsUrl(text)) {
    yc::OpenWithDesktop(uk::CStringToMbcs(path));
    return 1;
  }
  std::string native;
  if (!uk::NativePath(path, native)) return 1;
  struct stat st{};
  // A bare host name ("www.example.com") opens in the browser, as the
  // Windows shell does.
  if (native.find('/') == std::string::npos && native.find('.') != std::string::npos && stat(native.c_str(), &st) != 0) {
    yc::OpenWithDesktop("http://" + native);
    return 1;
  }
  const std::string folder(yc::DirOf(native));
  // With no folder part, DirOf gives an empty string and the name gets "./" prepended, so "run.sh"
  // is spawned as "./run.sh".
  if (IsExecutableFile(native)) yc::SpawnDetached({folder.empty() ? "./" + native : native}, folder);
  else yc::OpenWithDesktop(native, folder);
  return 1;
}

int UK_CreateFileLnk(CString target, CString link, CString arguments, CString icon) {
  std::string targetPath, linkPath, iconPath;
  if (!uk::NativePath(target, targetPath) || !uk::NativePath(link, linkPath)) return 0;
  if (!icon.IsEmpty() && !uk::NativePath(icon, iconPath)) return 0;
  // "Game.lnk" becomes "Game.desktop"; "Game.DESKTOP" is kept as it is.
  if (EndsWithNoCase(linkPath, ".lnk")) linkPath.resize(linkPath.size() - 4);
  if (!EndsWithNoCase(linkPath, ".desktop")) linkPath += ".desktop";
  const std::string_view linkDir = yc::DirOf(linkPath);
  const std::string fileName = linkPath.substr(linkDir.size());
  // A link named just ".desktop" has no name left for the entry.
  if (fileName == ".desktop") return 0;

  yc::DesktopEntry entry;
  // Drops the 8 characters of ".desktop".
  entry.name = fileName.substr(0, fileName.size() - 8);
  entry.exec.push_back(targetPath);
  for (std::string& arg : yc::SplitCommandLine(uk::CStringToMbcs(arguments))) entry.exec.push_back(std::move(arg));
  entry.workDir = std::string(yc::DirOf(targetPath));
  // Drops DirOf's trailing "/" except for the root: "/opt/app/run" gives "/opt/app".
  if (entry.workDir.size() > 1) entry.workDir.pop_back();
  entry.icon = iconPath;

  // Creates only the link's folders; WriteDesktopEntry writes the file itself.
  uk::CreateDirectoryChain(linkPath);
  return yc::WriteDesktopEntry(linkPath, entry) ? 1 : 0;
}
