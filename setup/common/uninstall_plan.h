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

// Whether `folder` lies inside the install folder `installDir` (paths
// compared without regard to case, "\" read as "/"). A kept folder counts
// only there: one outside is never the uninstaller's to touch.
bool IsInsideInstallFolder(const std::string& folder, const std::string& installDir);

// The top-level entries to delete: all but those that hold the lesson or the
// cache folder when it lies inside the install folder, and the uninstaller's
// own file, which goes last.
std::vector<TopLevelEntry> EntriesToRemove(const std::vector<TopLevelEntry>& entries, const std::string& installDir,
                                           const std::string& lessonDir, const std::string& cacheDir,
                                           const std::string& uninstallerName);

// The entries directly in the open folder, links listed as files, by name.
std::vector<TopLevelEntry> ListTopLevel(int folder);

}  // namespace ycsetup
