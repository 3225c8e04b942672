#include "base/launcher.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "base/failure_log.h"

extern char** environ;

namespace yc {

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '\\') {
        size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
      } else if (line[i] == '"') {
        quoted = !quoted;
        ++i;
      } else {
        arg += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

namespace {

// posix_spawn of argv; `inputFd`, when not -1, becomes the child's standard input.
pid_t SpawnWithInputFd(const std::vector<std::string>& argv, const std::string& workDir, int inputFd) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  if (inputFd >= 0) posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  // The child starts with default signal handling and nothing blocked,
  // whatever this process has set up for itself.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const bool searchPath = argv[0].find('/') == std::string::npos;
  const int rc = searchPath ? posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ)
                            : posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The program alone: its arguments may carry what is nobody else's.
  if (rc != 0) LogFailure("launcher: %s cannot be started: %s", argv[0].c_str(), strerror(rc));
  return rc == 0 ? pid : -1;
}

void WaitForChild(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// One write; a reader that went away gives EPIPE. The SIGPIPE that write
// raises is taken off this thread before its mask is restored, so the
// caller's thread keeps its own signal handling.
ssize_t WriteWithoutSigpipe(int fd, const char* data, size_t size) {
  sigset_t pipeOnly, before;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
  ssize_t n;
  do n = write(fd, data, size);
  while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EPIPE) {
    const timespec none{};
    while (sigtimedwait(&pipeOnly, nullptr, &none) < 0 && errno == EINTR) {
    }
    errno = EPIPE;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return n;
}

// Writes all of `data`, or up to a reader that went away.
void WriteToReader(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = WriteWithoutSigpipe(fd, data.data() + done, data.size() - done);
    if (n <= 0) {
      LogFailure("launcher: hand-over cut after %zu of %zu bytes: %s", done, data.size(), strerror(errno));
      break;
    }
    done += static_cast<size_t>(n);
  }
}

// Starts the child reading a pipe whose write end is left to the caller.
// Close-on-exec, so no other child started meanwhile keeps the pipe open and
// the child sees the end of its input.
bool SpawnWithInputPipe(const std::vector<std::string>& argv, const std::string& workDir, pid_t& pid, int& writeEnd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  pid = SpawnWithInputFd(argv, workDir, fds[0]);
  close(fds[0]);
  if (pid < 0) {
    close(fds[1]);
    return false;
  }
  writeEnd = fds[1];
  return true;
}

}  // namespace

pid_t Spawn(const std::vector<std::string>& argv, const std::string& workDir) {
  return SpawnWithInputFd(argv, workDir, -1);
}

bool SpawnDetached(const std::vector<std::string>& argv, const std::string& workDir) {
  const pid_t pid = Spawn(argv, workDir);
  if (pid < 0) return false;
  try {
    std::thread([pid] { WaitForChild(pid); }).detach();
  } catch (const std::system_error&) {
    // The child runs all the same, unreaped.
    LogFailure("launcher: no thread to reap %s", argv[0].c_str());
  }
  return true;
}

bool SpawnDetachedWaiting(const std::vector<std::string>& argv, const std::string& workDir,
                          std::function<void(pid_t)> onExit, pid_t* childPid, int* inputFd) {
  pid_t pid = -1;
  if (!SpawnWithInputPipe(argv, workDir, pid, *inputFd)) return false;
  if (childPid) *childPid = pid;
  const auto reap = [pid, onExit] {
    WaitForChild(pid);
    if (onExit) onExit(pid);
  };
  try {
    std::thread(reap).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child stays unreaped, its end unreported.
    LogFailure("launcher: no thread to reap %s", argv[0].c_str());
  }
  return true;
}

bool HandOverInput(int inputFd, std::string input) {
  const int flags = fcntl(inputFd, F_GETFL);
  fcntl(inputFd, F_SETFL, flags | O_NONBLOCK);
  const ssize_t first = WriteWithoutSigpipe(inputFd, input.data(), input.size());
  fcntl(inputFd, F_SETFL, flags);
  if (first < 0 && errno != EAGAIN) {
    LogFailure("launcher: hand-over to a waiting program failed: %s", strerror(errno));
    close(inputFd);
    return false;
  }
  const size_t written = first > 0 ? size_t(first) : 0;
  if (written == input.size()) return true;
  input.erase(0, written);
  // The copy is the thread's: the caller may close its own meanwhile, and
  // the child sees its input end once both are closed.
  const int copy = fcntl(inputFd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    WriteToReader(inputFd, input);
    return true;
  }
  const auto rest = [copy, input = std::move(input)] {
    WriteToReader(copy, input);
    close(copy);
  };
  try {
    std::thread(rest).detach();
  } catch (const std::system_error&) {
    rest();
  }
  return true;
}

bool OpenWithDesktop(const std::string& target, const std::string& workDir) {
  const char* opener = getenv("YC_OPENER");
  return SpawnDetached({opener && *opener ? opener : "xdg-open", target}, workDir);
}

std::vector<pid_t> RunningProcessIds() {
  std::vector<pid_t> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = strtol(entry->d_name, &end, 10);
    if (*end == '\0' && pid > 0) pids.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  std::sort(pids.begin(), pids.end());
  return pids;
}

}  // namespace yc
