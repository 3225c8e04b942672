// A zip archive read from bytes in memory through minizip. Entry names are
// matched with "/" or "\" as separator and without regard to case, as the
// skins' paths were written for a case-insensitive file system.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace uicore {

class ZipArchive {
 public:
  ZipArchive();
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // The bytes are copied, so the caller's buffer may go away. False when
  // the bytes are not a readable zip.
  bool Open(const void* data, size_t size);
  bool IsOpen() const;
  void Close();

  bool Contains(const std::string& path) const;
  // False when the entry is missing, encrypted or damaged; out is then empty.
  bool Read(const std::string& path, std::string& out) const;
  std::vector<std::string> Names() const;

  static std::string NormalizeName(const std::string& path);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace uicore
