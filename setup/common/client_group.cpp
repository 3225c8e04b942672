/*
 * Finds or creates the group of client users and adds users to it through the system's group
 * tools. When yc::SysRoot() is set, it reads that root's etc/group directly instead of asking the
 * name service. EnsureClientGroup looks the group up first and runs groupadd only when it is
 * missing. It then looks the group up again, so its answer comes from the group data and never
 * from groupadd's exit status.
 */
#include "client_group.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "base/atomic_file.h"
#include "base/launcher.h"
#include "base/shell_folders.h"
#include "processes.h"

namespace ycsetup {
namespace {

// True only when the spawn succeeded and ExitedCleanly accepts the child's end.
bool RunTool(const std::vector<std::string>& argv) {
  const pid_t pid = yc::Spawn(argv);
  return pid >= 0 && ExitedCleanly(pid);
}

// The group's id in a group file ("name:x:gid:members" lines).
std::optional<gid_t> GroupInFile(const std::string& file) {
  std::string text;
  if (yc::ReadWholeFile(file, text) != yc::ReadResult::kOk) return std::nullopt;
  const std::string prefix = std::string(kClientGroup) + ":";
  // Lines are parsed by hand. For "yaochuan:x:985:alice", the prefix matches, idStart is the ':'
  // after "x", and strtoul reads 985 and stops on ':'. A malformed matching line gives nothing
  // instead of searching on.
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.rfind(prefix, 0) != 0) continue;
    const size_t idStart = line.find(':', prefix.size());
    if (idStart == std::string::npos) return std::nullopt;
    char* stop = nullptr;
    const unsigned long id = std::strtoul(line.c_str() + idStart + 1, &stop, 10);
    if (stop == line.c_str() + idStart + 1 || *stop != ':') return std::nullopt;
    return static_cast<gid_t>(id);
  }
  return std::nullopt;
}

}  // namespace

std::optional<gid_t> FindClientGroup() {
  // getgrnam would read the machine's own database, so under a root its file is read directly.
  if (!yc::SysRoot().empty()) return GroupInFile(yc::SystemPath("/etc/group"));
  if (const group* g = getgrnam(kClientGroup)) return g->gr_gid;
  return std::nullopt;
}

std::optional<gid_t> EnsureClientGroup() {
  if (const auto found = FindClientGroup()) return found;
  std::vector<std::string> argv = {"/usr/sbin/groupadd", "--system", kClientGroup};
  if (const std::string root = yc::SysRoot(); !root.empty()) {
    // groupadd edits the files a root already has.
    const std::string etc = root + "/etc/";
    // Creates each folder along root/etc/ in turn. mkdir fails without harm on the ones that
    // already exist.
    for (size_t slash = etc.find('/', 1); slash != std::string::npos; slash = etc.find('/', slash + 1))
      mkdir(etc.substr(0, slash).c_str(), 0755);
    for (const char* file : {"/etc/group", "/etc/gshadow"}) {
      // Missing files are created empty, and existing ones keep their contents because there is no
      // O_TRUNC.
      const int fd = open((root + file).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd >= 0) close(fd);
    }
    argv.insert(argv.begin() + 1, {"--prefix", root});
  }
  // A failed groupadd may have met the group made meanwhile by another hand.
  RunTool(argv);
  return FindClientGroup();
}

bool AddToClientGroup(const std::string& user) {
  // Under a root no login reads the group file, so nothing is done.
  if (user.empty() || !yc::SysRoot().empty()) return false;
  return RunTool({"/usr/sbin/usermod", "--append", "--groups", kClientGroup, user});
}

}  // namespace ycsetup
