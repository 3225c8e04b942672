// The single-instance lock and the waiting that keeps a window responsive.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "../hash/md5.h"
#include "uk_system.h"

namespace {

// The lock file's name: letters, digits, "-", "_" and "." as they are, every
// other byte as "%XX", so no name can reach another folder. A name whose
// escaped form is longer than a file name may be is named by its digest
// instead; "=" never appears in an escaped name, so the two forms cannot meet.
std::string LockFileName(const CString& name) {
  const std::string utf8 = name.ToUtf8();
  std::string file = "yc-mutex-";
  char hex[4];
  for (unsigned char c : utf8) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      file += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      file += hex;
    }
  }
  file += ".lock";
  if (file.size() <= NAME_MAX) return file;
  return "yc-mutex=" + uk::Md5::Hex(uk::Md5::Of(utf8.data(), utf8.size())) + ".lock";
}

// $XDG_RUNTIME_DIR, else a folder of the user's own under /tmp.
std::string LockFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') return runtime;
  const std::string folder = "/tmp/yc-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return {};
  return folder;
}

}  // namespace

int UK_CreateMutex(CString name) {
  const std::string folder = LockFolder();
  if (folder.empty()) return 1;
  const std::string path = folder + "/" + LockFileName(name);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // Like the original, a lock that cannot be made does not stop the caller.
  if (fd < 0) return 1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return 0;
  }
  // Kept open: the lock is held until the process ends.
  return 1;
}

void UK_Sleep(unsigned long milliseconds) {
  const auto duration = std::chrono::milliseconds(milliseconds);
  QThread* thread = QThread::currentThread();
  const bool hasLoop = QCoreApplication::instance() && thread && thread->eventDispatcher() &&
                       (thread == QCoreApplication::instance()->thread() || thread->loopLevel() > 0);
  if (!hasLoop) {
    std::this_thread::sleep_for(duration);
    return;
  }
  QDeadlineTimer deadline(static_cast<qint64>(milliseconds), Qt::PreciseTimer);
  QEventLoop loop;
  // A loop that ends early (a coarse timer, another quit) is resumed until
  // the time is up.
  while (!deadline.hasExpired()) {
    const qint64 left = std::clamp<qint64>(deadline.remainingTime(), 1, INT32_MAX);
    QTimer::singleShot(static_cast<int>(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
  }
}
