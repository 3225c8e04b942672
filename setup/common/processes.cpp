#include "processes.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "base/atomic_file.h"
#include "base/launcher.h"

extern char** environ;

namespace ycsetup {
namespace {

// The base name of the program a process runs: the kernel's name for it
// (cut at 15 bytes), or argv[0]'s last part when the name is longer.
std::string ProgramBaseName(const std::string& procDir, size_t wantedLength) {
  std::string text;
  if (wantedLength < 16) {
    if (yc::ReadWholeFile(procDir + "/comm", text) != yc::ReadResult::kOk) return {};
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  if (yc::ReadWholeFile(procDir + "/cmdline", text) != yc::ReadResult::kOk) return {};
  text = text.substr(0, text.find('\0'));
  const size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::vector<pid_t> FindProcesses(std::string_view name, std::optional<uid_t> uid) {
  std::vector<pid_t> found;
  for (pid_t pid : yc::RunningProcessIds()) {
    if (pid == getpid()) continue;
    const std::string dir = "/proc/" + std::to_string(pid);
    struct stat st{};
    if (stat(dir.c_str(), &st) != 0 || (uid && st.st_uid != *uid)) continue;
    if (ProgramBaseName(dir, name.size()) == name) found.push_back(pid);
  }
  return found;
}

// Gone, or ended and waiting only to be reaped by its parent.
bool IsGone(pid_t pid) {
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::string stat;
  if (yc::ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", stat) != yc::ReadResult::kOk) return true;
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

std::optional<InvokingUser> UserById(uid_t uid) {
  const passwd* pw = getpwuid(uid);
  if (!pw) return std::nullopt;
  return InvokingUser{pw->pw_uid, pw->pw_gid, pw->pw_name ? pw->pw_name : "", pw->pw_dir ? pw->pw_dir : ""};
}

// The environment of the child: this one, with the user's own names and home.
std::vector<std::string> ChildEnvironment(const InvokingUser& user) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("HOME=") || entry.starts_with("USER=") || entry.starts_with("LOGNAME=")) continue;
    env.emplace_back(entry);
  }
  env.push_back("HOME=" + user.home);
  env.push_back("USER=" + user.name);
  env.push_back("LOGNAME=" + user.name);
  return env;
}

// In a forked child: takes the user's groups and ids for good; false when
// any step fails or root could be taken back.
bool BecomeUser(const InvokingUser& user) {
  return initgroups(user.name.c_str(), user.gid) == 0 && setgid(user.gid) == 0 && setuid(user.uid) == 0 &&
         setuid(0) != 0;
}

}  // namespace

void EndProcesses(const std::vector<pid_t>& pids) {
  for (pid_t pid : pids) kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (pid_t pid : pids) {
    while (!IsGone(pid) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!IsGone(pid)) kill(pid, SIGKILL);
  }
  for (pid_t pid : pids) {
    for (int i = 0; i < 40 && !IsGone(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int EndProcessesNamed(std::string_view name, std::optional<uid_t> uid) {
  if (name.empty()) return 0;
  const std::vector<pid_t> pids = FindProcesses(name, uid);
  EndProcesses(pids);
  return static_cast<int>(pids.size());
}

std::vector<pid_t> ProcessesRunningFrom(const std::string& folder) {
  std::vector<pid_t> found;
  if (folder.empty() || folder.back() != '/') return found;
  constexpr std::string_view kReplaced = " (deleted)";
  for (pid_t pid : yc::RunningProcessIds()) {
    if (pid == getpid()) continue;
    char buf[4096];
    const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) continue;
    std::string program(buf, static_cast<size_t>(n));
    if (program.ends_with(kReplaced)) program.resize(program.size() - kReplaced.size());
    if (program.rfind(folder, 0) == 0) found.push_back(pid);
  }
  return found;
}

std::optional<InvokingUser> FindInvokingUser() {
  if (geteuid() != 0) return UserById(geteuid());
  for (const char* variable : {"SUDO_UID", "PKEXEC_UID"}) {
    const char* value = getenv(variable);
    if (!value || !*value) continue;
    char* end = nullptr;
    const unsigned long uid = strtoul(value, &end, 10);
    if (*end != '\0' || uid == 0) return std::nullopt;
    return UserById(static_cast<uid_t>(uid));
  }
  return std::nullopt;
}

bool StartAsInvokingUser(const std::vector<std::string>& argv, const std::string& workDir) {
  if (argv.empty()) return false;
  const auto user = FindInvokingUser();
  if (!user) return false;
  if (user->uid == geteuid()) return yc::SpawnDetached(argv, workDir);

  std::vector<std::string> envText = ChildEnvironment(*user);
  std::vector<char*> args, env;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (std::string& e : envText) env.push_back(e.data());
  env.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Only async-signal-safe calls from here on; every step must hold, or
    // nothing runs.
    if (!BecomeUser(*user)) _exit(126);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
    if (argv[0].find('/') == std::string::npos) execvpe(args[0], args.data(), env.data());
    else execve(args[0], args.data(), env.data());
    _exit(127);
  }
  std::thread([pid] {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool RunAsInvokingUser(const std::function<bool()>& work) {
  if (geteuid() != 0) return work();
  const auto user = FindInvokingUser();
  if (!user) return work();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (!BecomeUser(*user)) _exit(126);
    // The user's own folders decide, not those root's environment names.
    setenv("HOME", user->home.c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DESKTOP_DIR"})
      unsetenv(name);
    _exit(work() ? 0 : 1);
  }
  return ExitedCleanly(pid);
}

bool ExitedCleanly(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OpenAsInvokingUser(const std::string& address) {
  const char* opener = getenv("YC_OPENER");
  return StartAsInvokingUser({opener && *opener ? opener : "xdg-open", address}, {});
}

bool IsTrustedByRoot(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return false;
  std::string current = real;
  free(real);
  while (true) {
    struct stat st{};
    if (lstat(current.c_str(), &st) != 0 || st.st_uid != 0) return false;
    const bool stickyFolder = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !stickyFolder) return false;
    if (current == "/") return true;
    const size_t slash = current.rfind('/');
    current = slash == 0 ? "/" : current.substr(0, slash);
  }
}

bool IsInstallFolderTrustedByRoot(const std::string& folder) {
  if (folder.size() < 2 || folder.front() != '/' || folder.back() != '/') return false;
  std::string existing = folder.substr(0, folder.size() - 1);
  struct stat st{};
  if (lstat(existing.c_str(), &st) == 0) return S_ISDIR(st.st_mode) && IsTrustedByRoot(existing);
  while (lstat(existing.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    existing = existing.substr(0, existing.rfind('/'));
    if (existing.empty()) existing = "/";
  }
  return IsTrustedByRoot(existing);
}

}  // namespace ycsetup
