// Processes from /proc: only the calling user's, matched by the base name of
// their program.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "../windows/window_core.h"
#include "base/launcher.h"
#include "uk_system.h"
#include "x11desk/connection.h"

namespace {

bool OwnedByCaller(pid_t pid) {
  struct stat info {};
  return stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0 && info.st_uid == getuid();
}

std::string ExecutablePath(pid_t pid) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, size_t(n));
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  return path;
}

// The name a process goes by: its program's file name, or the first word of
// its command line when the program cannot be read.
std::string ProcessName(pid_t pid) {
  std::string path = ExecutablePath(pid);
  if (path.empty()) {
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::getline(cmdline, path, '\0');
  }
  return path.substr(path.find_last_of('/') + 1);
}

CString Comparable(CString name) {
  name.MakeLower();
  if (name.GetLength() > 4 && name.Right(4) == u".exe") name = name.Left(name.GetLength() - 4);
  return name;
}

pid_t FindProcessIdByName(const CString& name) {
  const CString wanted = Comparable(name);
  if (wanted.IsEmpty()) return 0;
  for (pid_t pid : yc::RunningProcessIds())
    if (OwnedByCaller(pid) && Comparable(CString::FromUtf8(ProcessName(pid))) == wanted) return pid;
  return 0;
}

// A single positive process id of the caller's; never 0 or negative, which
// kill() would take for whole process groups.
bool IsOwnProcessId(unsigned long id) {
  if (id == 0 || id > static_cast<unsigned long>(INT_MAX)) return false;
  return OwnedByCaller(static_cast<pid_t>(id));
}

}  // namespace

unsigned long UK_GetProcessID(CString name) { return static_cast<unsigned long>(FindProcessIdByName(name)); }

int UK_KillProcess(unsigned long processId) {
  if (!IsOwnProcessId(processId)) return 0;
  return kill(static_cast<pid_t>(processId), SIGKILL) == 0 ? 1 : 0;
}

int UK_KillProcess(CString name) {
  const pid_t pid = FindProcessIdByName(name);
  return pid > 0 ? UK_KillProcess(static_cast<unsigned long>(pid)) : 0;
}

CString UK_GetProcessFilePath(void* process) {
  const auto id = reinterpret_cast<uintptr_t>(process);
  if (id == 0 || id > static_cast<uintptr_t>(INT_MAX)) return {};
  return CString::FromUtf8(ExecutablePath(static_cast<pid_t>(id)));
}

CString UK_GetWindowPath(HWND window) {
  if (!window) return {};
  int pid = 0;
  {
    x11desk::DisplayLock lock;
    if (!lock) return {};
    x11desk::ErrorTrap trap(lock.display());
    pid = uk::WindowProcessId(lock.display(), uk::XidOf(window));
    if (trap.failed()) return {};
  }
  return pid > 0 ? UK_GetProcessFilePath(reinterpret_cast<void*>(static_cast<uintptr_t>(pid))) : CString();
}
