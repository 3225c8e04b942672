/*
 * Gives machine-install tests a folder that only root can change. The first PrivateRootFolder of
 * the process moves it into its own mount namespace and mounts a tmpfs over a suitable system
 * folder, and every later one reuses that mount. Each instance makes its own 0755 subfolder there
 * and removes it when destroyed. MountSmallFileSystem adds size-capped or read-only tmpfs mounts
 * inside that namespace.
 */
#include "private_root.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace yctest {
namespace {

// The tmpfs every PrivateRootFolder of this process lies on, made once.
std::string SharedMount(std::string& why) {
  // Static so the namespace and tmpfs are set up on the first call only; every later
  // PrivateRootFolder gets the same mount point, or the same failure text, without trying again.
  static std::string mounted, failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (geteuid() != 0) {
      failure = "installing for the whole machine needs root (running as uid " + std::to_string(geteuid()) +
                ") and a private mount namespace (unshare -m)";
    } else if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      failure = std::string("no private mount namespace (unshare -m): ") + std::strerror(errno);
    } else {
      for (const char* place : {"/srv", "/media", "/mnt", "/opt"}) {
        struct stat st{};
        // A candidate must be a real directory, not a link, owned by root, with no group or other
        // write bit, so that no other user can change the path above the tmpfs.
        if (lstat(place, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0 || (st.st_mode & 022)) continue;
        if (mount("tmpfs", place, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") == 0) {
          mounted = place;
          break;
        }
      }
      if (mounted.empty()) failure = "no system folder to mount a private tmpfs on";
    }
  }
  why = failure;
  return mounted;
}

}  // namespace

PrivateRootFolder::PrivateRootFolder() {
  const std::string mount = SharedMount(why_);
  if (mount.empty()) return;
  std::string pattern = mount + "/yc-XXXXXX";
  // mkdtemp creates the folder as 0700, so chmod opens it to 0755 and lets other users, such as
  // kNobody, pass through it.
  if (!mkdtemp(pattern.data()) || chmod(pattern.c_str(), 0755) != 0) {
    why_ = std::string("cannot make a folder on the private tmpfs: ") + std::strerror(errno);
    return;
  }
  dir_ = pattern + "/";
}

PrivateRootFolder::~PrivateRootFolder() {
  if (dir_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

bool MountSmallFileSystem(const std::string& dir, size_t size, bool readOnly) {
  const std::string options = "mode=0755,size=" + std::to_string(size);
  return mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0), options.c_str()) == 0;
}

}  // namespace yctest
