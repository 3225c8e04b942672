/*
 * Finds processes through /proc and acts on them, either as root or as the invoking user. Name
 * lookups compare a process's program base name, folder lookups compare its executable link, and
 * both skip this process. Work for another user runs in a forked child that first takes on that
 * user's groups and ids for good. StartAsInvokingUser detaches its child and reaps it on a thread,
 * while RunAsUser reads the child's text from a pipe and then waits for its status.
 */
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
#include "base/folder_handle.h"
#include "base/launcher.h"

extern char** environ;

namespace ycsetup {
namespace {

// The base name of the program a process runs: the kernel's name for it
// (cut at 15 bytes), or argv[0]'s last part when the name is longer.
std::string ProgramBaseName(const std::string& procDir, size_t wantedLength) {
  std::string text;
  // comm holds at most 15 bytes, so a name of 16 or more could never match it and is compared with
  // argv[0]'s last part instead.
  if (wantedLength < 16) {
    if (yc::ReadWholeFile(procDir + "/comm", text) != yc::ReadResult::kOk) return {};
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  if (yc::ReadWholeFile(procDir + "/cmdline", text) != yc::ReadResult::kOk) return {};
  // cmdline separates arguments with NUL bytes, and argv[0] is the first of them.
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
    // A process that ended since the listing fails stat and is skipped; when `uid` is given, the
    // folder's owner must match it.
    if (stat(dir.c_str(), &st) != 0 || (uid && st.st_uid != *uid)) continue;
    if (ProgramBaseName(dir, name.size()) == name) found.push_back(pid);
  }
  return found;
}

// Gone, or ended and waiting only to be reaped by its parent.
bool IsGone(pid_t pid) {
  // ESRCH means the pid is gone; other failures, such as EPERM for another user's process, fall
  // through to the stat file.
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::string stat;
  if (yc::ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", stat) != yc::ReadResult::kOk) return true;
  const size_t close = stat.rfind(')');
  // The command name may itself contain ")", so the state letter is read after the last one: "12
  // (a)b) Z ..." gives 'Z', a zombie.
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

std::optional<UserAccount> UserById(uid_t uid) {
  const passwd* pw = getpwuid(uid);
  if (!pw) return std::nullopt;
  return UserAccount{pw->pw_uid, pw->pw_gid, pw->pw_name ? pw->pw_name : "", pw->pw_dir ? pw->pw_dir : ""};
}

// The environment of the child: this one, with the user's own names and home.
std::vector<std::string> ChildEnvironment(const UserAccount& user) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    // The caller's HOME, USER and LOGNAME are dropped so that each appears once, naming the user.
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
bool BecomeUser(const UserAccount& user) {
  // The order matters: the groups and gid must be set while still root, since setuid to the user
  // gives that up; the last setuid(0) must fail to show root is gone.
  return initgroups(user.name.c_str(), user.gid) == 0 && setgid(user.gid) == 0 && setuid(user.uid) == 0 &&
         setuid(0) != 0;
}

}  // namespace

void EndProcesses(const std::vector<pid_t>& pids) {
  // Every process gets SIGTERM first, so all of them share one two-second deadline instead of two
  // seconds each.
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

std::vector<RunningProgram> ProgramsRunningFrom(const std::string& folder) {
  std::vector<RunningProgram> found;
  // The trailing slash keeps the prefix test below exact: "/opt/yc/" cannot match a program under
  // "/opt/ycx/".
  if (folder.empty() || folder.back() != '/') return found;
  constexpr std::string_view kReplaced = " (deleted)";
  for (pid_t pid : yc::RunningProcessIds()) {
    if (pid == getpid()) continue;
    const std::string dir = "/proc/" + std::to_string(pid);
    struct stat st{};
    if (stat(dir.c_str(), &st) != 0 || (geteuid() != 0 && st.st_uid != geteuid())) continue;
    char buf[4096];
    const ssize_t n = readlink((dir + "/exe").c_str(), buf, sizeof buf);
    // Unreadable links are skipped, as is a link that fills the whole buffer, since it may have
    // been cut.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) continue;
    std::string program(buf, static_cast<size_t>(n));
    // The kernel adds " (deleted)" to the link of a replaced or removed program; stripping it
    // keeps such a process matched.
    if (program.ends_with(kReplaced)) program.resize(program.size() - kReplaced.size());
    if (program.rfind(folder, 0) != 0) continue;
    const passwd* pw = getpwuid(st.st_uid);
    found.push_back({pid, st.st_uid, program.substr(folder.size()),
                     pw && pw->pw_name ? std::string(pw->pw_name) : std::to_string(st.st_uid)});
  }
  return found;
}

std::optional<UserAccount> FindUser(uid_t uid) { return UserById(uid); }

std::optional<UserAccount> FindInvokingUser() {
  if (geteuid() != 0) return UserById(geteuid());
  for (const char* variable : {"SUDO_UID", "PKEXEC_UID"}) {
    const char* value = getenv(variable);
    if (!value || !*value) continue;
    char* end = nullptr;
    const unsigned long uid = strtoul(value, &end, 10);
    // The first variable that is set decides: text that is not a whole number, or uid 0, gives
    // nothing without trying the next variable.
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

  // The strings and pointer arrays are built before fork, so the child never needs to allocate.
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
    // 126 marks a failed switch or chdir, and 127 a failed exec.
    _exit(127);
  }
  // The detached thread reaps the child so that it leaves no zombie behind.
  std::thread([pid] {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool RunAsUser(const UserAccount& user, const UserWork& work, std::string* said) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  if (pid == 0) {
    close(pipeFds[0]);
    if (!BecomeUser(user)) _exit(126);
    setenv("HOME", user.home.c_str(), 1);
    // With these variables unset, the user's tools fall back to folders under the new HOME.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DESKTOP_DIR"})
      unsetenv(name);
    std::string text;
    const bool ok = work(text);
    std::string_view left = text;
    // Partial writes resume where they stopped; a write error ends the text early, but the exit
    // status still reports the work's result.
    while (!left.empty()) {
      const ssize_t n = write(pipeFds[1], left.data(), left.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      left.remove_prefix(static_cast<size_t>(n));
    }
    _exit(ok ? 0 : 1);
  }
  // Closing the parent's write end lets read return 0 once the child's end closes.
  close(pipeFds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  if (said) *said = std::move(text);
  return ExitedCleanly(pid);
}

bool RunAsInvokingUser(const UserWork& work, std::string* said) {
  const auto user = geteuid() == 0 ? FindInvokingUser() : std::nullopt;
  if (!user) {
    std::string text;
    const bool ok = work(text);
    if (said) *said = std::move(text);
    return ok;
  }
  return RunAsUser(*user, work, said);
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
  const size_t slash = path.rfind('/');
  // Needs an absolute path naming a file: "/usr/bin/x" splits into "/usr/bin/" and "x", while
  // "/usr/bin/" is refused.
  if (path.empty() || path.front() != '/' || slash + 1 == path.size()) return false;
  const std::string folder = path.substr(0, slash + 1);
  const yc::OpenedFolder opened = yc::OpenFolderNoLinks(yc::TrustedBaseFor(folder), folder, {.rootOnly = true});
  struct stat st{};
  // The file is checked through the folder handle without following a link, so a link in its place
  // fails the regular-file test.
  return opened.ok() && fstatat(opened.fd.get(), path.c_str() + slash + 1, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(st.st_mode) && st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace ycsetup
