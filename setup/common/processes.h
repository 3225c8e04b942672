// Processes the setup programs deal with: ending a related client by name,
// starting programs as the user who ran the setup program (never as root on
// a user's behalf), and trusting files a root process is about to run.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ycsetup {

// Asks every process whose program base name is exactly `name` to end
// (SIGTERM, SIGKILL after two seconds), only those of `uid` when given;
// never this process. Returns how many were found.
int EndProcessesNamed(std::string_view name, std::optional<uid_t> uid);

struct InvokingUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;
};

// The user on whose behalf this process runs: itself when it is not root,
// else the user that sudo or pkexec names, else root. Nothing when that
// user cannot be looked up.
std::optional<InvokingUser> FindInvokingUser();

// Starts argv detached in `workDir`, as the invoking user; false, with
// nothing started, when that user cannot be taken on.
bool StartAsInvokingUser(const std::vector<std::string>& argv, const std::string& workDir);

// Opens a web address with the desktop's handler (YC_OPENER or xdg-open) as
// the invoking user.
bool OpenAsInvokingUser(const std::string& address);

// True when the file and every folder above it belong to root and nobody
// else can write them (sticky root folders such as /tmp excepted), so what
// it says can be trusted by a root process.
bool IsTrustedByRoot(const std::string& path);

}  // namespace ycsetup
