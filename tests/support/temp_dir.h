// A fresh folder under the system temp directory, removed with its tree when
// the object goes away.
#pragma once

#include <filesystem>
#include <string>

namespace yctest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder with a trailing "/", as the suite's folder paths are written.
  std::string dir() const { return path_.string() + "/"; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Reads or writes a whole file as bytes.
std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& bytes);
// The permission bits of `path` itself (a link is not followed); 0 when it
// is missing.
unsigned ModeOf(const std::string& path);

}  // namespace yctest
