/*
 * Creates and removes the suite's scratch folders, and reads, writes and inspects single files as
 * raw bytes.
 */
#include "temp_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace yctest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "yctest-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so `pattern` becomes the created folder's path; a
  // failure throws instead of leaving `path_` empty.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

unsigned ModeOf(const std::string& path) {
  struct stat st{};
  // Mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace yctest
