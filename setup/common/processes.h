// Processes the setup programs deal with: ending a related client by name,
// starting programs as the user who ran the setup program (never as root on
// a user's behalf), and trusting files a root process is about to run.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ycsetup {

// Asks every process whose program base name is exactly `name` to end
// (SIGTERM, SIGKILL after two seconds), only those of `uid` when given;
// never this process. Returns how many were found.
int EndProcessesNamed(std::string_view name, std::optional<uid_t> uid);

// The processes, other than this one, whose program lies in `folder`
// (absolute and real, ending with "/"), replaced programs included. Only
// those this process may look at: all for root, its user's otherwise.
std::vector<pid_t> ProcessesRunningFrom(const std::string& folder);

// Asks the processes to end (SIGTERM, SIGKILL after two seconds) and waits
// for them.
void EndProcesses(const std::vector<pid_t>& pids);

struct InvokingUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;
};

// The user on whose behalf this process runs: itself when it is not root,
// else the user other than root that sudo or pkexec names. Nothing when no
// such user can be found (root by su or a root login) or looked up.
std::optional<InvokingUser> FindInvokingUser();

// Starts argv detached in `workDir`, as the invoking user; false, with
// nothing started, when there is no such user or it cannot be taken on.
bool StartAsInvokingUser(const std::vector<std::string>& argv, const std::string& workDir);

// Waits for the child `pid`; true when it exited with status 0.
bool ExitedCleanly(pid_t pid);

// Runs `work` as the invoking user, in a child process with that user's
// home, and returns its result; in this process when it is that user or
// when root has no invoking user. For files that belong to the user, such
// as a launcher on their desktop.
bool RunAsInvokingUser(const std::function<bool()>& work);

// Opens a web address with the desktop's handler (YC_OPENER or xdg-open) as
// the invoking user.
bool OpenAsInvokingUser(const std::string& address);

// True when the file and every folder above it belong to root and nobody
// else can write them (sticky root folders such as /tmp excepted), so what
// it says can be trusted by a root process.
bool IsTrustedByRoot(const std::string& path);

// Whether root may install into `folder` (absolute, ending with "/"): it is
// no link, and it, or while it is missing the nearest folder above it, is
// trusted by root (IsTrustedByRoot).
bool IsInstallFolderTrustedByRoot(const std::string& folder);

}  // namespace ycsetup
