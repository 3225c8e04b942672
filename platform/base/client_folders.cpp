/*
 * Chooses where a client keeps its settings and cache: beside the program when that folder is
 * writable, otherwise under the XDG config and cache homes in a suite subfolder, created
 * owner-only. ThisClientFolders settles this once per process.
 */
#include "base/client_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/paths.h"
#include "base/shell_folders.h"

namespace yc {
namespace {

constexpr char kSuiteFolder[] = "yaochuan/";

bool CanWrite(const std::string& folder) {
  // AT_EACCESS tests with the effective ids; X_OK is required too, since entries can only be made
  // in a folder that can also be searched.
  return !folder.empty() && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Only the folder's owner may look into what the client keeps there.
void MakePrivateFolders(const std::string& folder) {
  // Only prefixes ending at a slash are made, so for "/a/b/" it makes "/a" then "/a/b"; mkdir
  // errors, such as an existing folder, are ignored.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    mkdir(folder.substr(0, slash).c_str(), 0700);
}

}  // namespace

ClientFolders ClientFoldersFor(const std::string& programFolder, const std::string& subfolder) {
  if (CanWrite(programFolder)) return {programFolder, programFolder + "cache/", true};
  ClientFolders folders;
  folders.besideProgram = false;
  const std::string config = XdgConfigHome(), cache = XdgCacheHome();
  if (!config.empty()) folders.config = config + kSuiteFolder + subfolder;
  if (!cache.empty()) folders.cache = cache + kSuiteFolder + subfolder;
  MakePrivateFolders(folders.config);
  MakePrivateFolders(folders.cache);
  return folders;
}

const ClientFolders& ThisClientFolders(const std::string& subfolder) {
  // Built on the first call only, so later calls get that result whatever subfolder they pass.
  static const auto* folders = new ClientFolders(ClientFoldersFor(ApplicationDir(), subfolder));
  return *folders;
}

bool ExistsButUnreadable(const std::string& path) {
  if (path.empty()) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return false;
  }
  return errno != ENOENT && errno != ENOTDIR;
}

}  // namespace yc
