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

struct RunningProgram {
  pid_t pid = 0;
  uid_t uid = 0;
  std::string program;  // its path below the folder ("Skylet/Skylet")
  std::string user;     // the name of the user it runs as (the id when unknown)
};

// The processes, other than this one, whose program lies in `folder`
// (absolute and real, ending with "/"), replaced programs included: every
// user's for root, only this user's otherwise.
std::vector<RunningProgram> ProgramsRunningFrom(const std::string& folder);

// Asks the processes to end (SIGTERM, SIGKILL after two seconds) and waits
// for them.
void EndProcesses(const std::vector<pid_t>& pids);

struct UserAccount {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;
};

// The account of `uid`; nothing when it cannot be looked up.
std::optional<UserAccount> FindUser(uid_t uid);

// The user on whose behalf this process runs: itself when it is not root,
// else the user other than root that sudo or pkexec names. Nothing when no
// such user can be found (root by su or a root login) or looked up.
std::optional<UserAccount> FindInvokingUser();

// Starts argv detached in `workDir`, as the invoking user; false, with
// nothing started, when there is no such user or it cannot be taken on.
bool StartAsInvokingUser(const std::vector<std::string>& argv, const std::string& workDir);

// Waits for the child `pid`; true when it exited with status 0.
bool ExitedCleanly(pid_t pid);

// What runs as another user: it returns whether it succeeded and may put a
// short text (a path) into its argument for the caller.
using UserWork = std::function<bool(std::string& said)>;

// Runs `work` as `user` in a child process with that user's groups and
// home (the XDG variables unset, so the user's own folders decide) and
// returns its result; its text comes back in `*said`. For files that belong
// to the user, such as a launcher on their desktop.
bool RunAsUser(const UserAccount& user, const UserWork& work, std::string* said = nullptr);

// RunAsUser for the invoking user; in this process when it is that user or
// when root has no invoking user.
bool RunAsInvokingUser(const UserWork& work, std::string* said = nullptr);

// Opens a web address with the desktop's handler (YC_OPENER or xdg-open) as
// the invoking user.
bool OpenAsInvokingUser(const std::string& address);

// True when the regular file and every folder above it belong to root and
// nobody else can change them, none a link (below the sysroot when the path
// lies there), so what it says or runs can be trusted by a root process.
bool IsTrustedByRoot(const std::string& path);

}  // namespace ycsetup
