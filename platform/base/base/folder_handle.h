// Folders opened one component at a time without following a link, and the
// removals made through them (ReadFileAt and ReplaceFileAt of atomic_file.h
// read and write through them). What a root process writes below
// such a handle lands in the folder it judged, whatever another user swaps
// into the path afterwards: nothing is looked up by path again.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/atomic_file.h"
#include "base/unique_fd.h"

namespace yc {

// Why a folder of a path may not be used.
enum class FolderFault {
  kNone,
  kMissing,           // it does not exist (and was not to be made)
  kLink,              // it is a symbolic link
  kNotFolder,         // it is something other than a folder
  kNotRoots,          // it belongs to another user than root
  kWritableByOthers,  // its group or other users may change it
  kSystem,            // the system refused (see `error`)
};

struct FolderAccess {
  bool create = false;    // make the missing folders
  mode_t mode = 0755;     // of the folders made, whatever the umask
  bool rootOnly = false;  // every folder root's and writable by nobody else
};

struct OpenedFolder {
  UniqueFd fd;                           // the folder, when reached
  FolderFault fault = FolderFault::kNone;
  std::string at;                        // the path up to the folder at fault
  int error = 0;                         // errno, for kSystem
  int created = 0;                       // how many folders, the last ones, this call made
  bool ok() const { return fd.ok(); }
};

// Opens the absolute `path` starting at `trusted`, a folder that `path`
// lies in ("/", or the sysroot for the system's folders), which is opened by
// its name; every component below it is entered with O_NOFOLLOW. "." and
// ".." components are refused. With `rootOnly`, `trusted` is judged too.
OpenedFolder OpenFolderNoLinks(const std::string& trusted, const std::string& path, const FolderAccess& access);

// Judges `path` as root would install into it: every existing component, "/"
// included, a folder of root's that nobody else may change, none a link.
// kNone also when the end of the path does not exist yet.
OpenedFolder JudgeFolderForRoot(const std::string& path);

// The folder as the file system names it: the nearest existing folder of
// `folder` (absolute, ending with "/") resolved through its links, followed
// by the parts that do not exist yet, ending with "/".
std::string RealFolderPath(const std::string& folder);

// Where the walk to a folder of root's starts: the sysroot for a path below
// it (tests), "/" for any other.
std::string TrustedBaseFor(const std::string& path);

// A folder this process writes to on its own account (the registry store,
// the menu, a desktop): for root, below the sysroot when `path` lies there
// and "/" otherwise, every component root's and unchangeable by others; for
// anyone else, its real path entered without links. With `create`, missing
// folders are made with `mode` whatever the umask; existing ones keep theirs.
OpenedFolder OpenWritableFolder(const std::string& path, bool create, mode_t mode);

// Removes `name` from `dir`: a file or link itself, a folder with its whole
// tree, never following a link. True when it is gone (or was never there).
bool RemoveTreeAt(int dir, const std::string& name);

}  // namespace yc
