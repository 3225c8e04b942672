// Which parts of an install folder the uninstaller removes, and when it may
// touch the folder at all.
#pragma once

#include <string>
#include <vector>

namespace ycsetup {

// True when the folder may be emptied by the uninstaller at `uninstaller`:
// an absolute, normal folder path without links in it, neither "/" nor a
// home folder, that holds that very uninstaller.
bool IsRemovableInstallFolder(const std::string& folder, const std::string& uninstaller);

// Why the folder may not be emptied, in words for the user; empty when it
// may (IsRemovableInstallFolder).
std::u16string WhyNotRemovable(const std::string& folder, const std::string& uninstaller);

struct TopLevelEntry {
  std::string name;  // as it is on disk
  bool folder = false;
};

// The top-level entries to delete: all but those that hold the lesson or the
// cache folder (paths compared without regard to case, "\" read as "/") and
// the uninstaller's own file, which goes last.
std::vector<TopLevelEntry> EntriesToRemove(const std::vector<TopLevelEntry>& entries, const std::string& installDir,
                                           const std::string& lessonDir, const std::string& cacheDir,
                                           const std::string& uninstallerName);

// The entries directly in the folder, links listed as files.
std::vector<TopLevelEntry> ListTopLevel(const std::string& folder);

}  // namespace ycsetup
