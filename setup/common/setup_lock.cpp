#include "setup_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "base/folder_handle.h"
#include "base/shell_folders.h"

namespace ycsetup {
namespace {

constexpr char kLockName[] = "yaochuan-setup.lock";

// Closed only when the work is done, else the lock lasts as long as the
// process.
std::atomic<int> g_heldFd{-1};

// Root's lock lives in a folder only root may change, a user's in the
// user's own state folder.
std::string LockFolder() { return yc::IsSuperUser() ? yc::SystemPath("/run/") : yc::XdgStateHome(); }

}  // namespace

SetupLock TakeSetupLock() {
  if (g_heldFd.load() >= 0) return SetupLock::kHeld;
  const std::string folder = LockFolder();
  if (folder.empty()) return SetupLock::kUnavailable;
  const yc::OpenedFolder dir = yc::OpenWritableFolder(folder, true, yc::IsSuperUser() ? 0755 : 0700);
  if (!dir.ok()) return SetupLock::kUnavailable;
  yc::UniqueFd fd(openat(dir.fd.get(), kLockName, O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.ok()) return SetupLock::kUnavailable;
  if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? SetupLock::kBusy : SetupLock::kUnavailable;
  g_heldFd.store(fd.release());
  return SetupLock::kHeld;
}

void ReleaseSetupLock() {
  if (const int fd = g_heldFd.exchange(-1); fd >= 0) close(fd);
}

const char16_t* SetupLockText(SetupLock lock) {
  switch (lock) {
    case SetupLock::kHeld: return u"";
    case SetupLock::kBusy: return u"另一个曜川云手机的安装或卸载程序正在运行，请等它结束后再试。";
    case SetupLock::kUnavailable: break;
  }
  return u"无法确认是否有其他安装或卸载程序在运行，为安全起见未继续。";
}

void RemoveUserSetupLock() {
  if (yc::IsSuperUser() || g_heldFd.load() < 0) return;
  const yc::OpenedFolder dir = yc::OpenWritableFolder(LockFolder(), false, 0);
  if (dir.ok()) unlinkat(dir.fd.get(), kLockName, 0);
}

}  // namespace ycsetup
