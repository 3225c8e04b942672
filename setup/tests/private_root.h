// A folder root may install into, for the tests of machine installs: root
// never installs below /tmp or any folder another user can change, so this
// process (its calling thread and what it starts from then on) gets a
// private mount namespace with a fresh tmpfs, root's and 0755, over an
// existing system folder. Nothing outside this process sees it.
#pragma once

#include <sys/types.h>

#include <string>

namespace yctest {

// The unprivileged account the installed programs run as in machine installs.
constexpr uid_t kNobody = 65534;

class PrivateRootFolder {
 public:
  PrivateRootFolder();
  ~PrivateRootFolder();
  PrivateRootFolder(const PrivateRootFolder&) = delete;
  PrivateRootFolder& operator=(const PrivateRootFolder&) = delete;

  // Empty when there is none; why() then says why, for the skip message.
  const std::string& dir() const { return dir_; }  // ends with "/"
  const std::string& why() const { return why_; }

 private:
  std::string dir_;
  std::string why_;
};

// A tmpfs of `size` bytes (read-only when asked) mounted at the empty folder
// `dir` inside the private namespace; false when it cannot be.
bool MountSmallFileSystem(const std::string& dir, size_t size, bool readOnly);

}  // namespace yctest
