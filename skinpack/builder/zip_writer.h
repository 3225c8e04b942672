// Writes a plain deflate zip whose bytes depend only on its entries: fixed
// dates, no extra fields, entries in the order given.
#pragma once

#include <string>

#include <zip.h>

namespace skinart {

class ZipWriter {
 public:
  // Opens `path` for writing; `ok()` tells whether that worked.
  explicit ZipWriter(const std::string& path);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  bool ok() const { return ok_; }
  // A folder entry; `name` ends with "/".
  void AddFolder(const std::string& name);
  void AddFile(const std::string& name, const std::string& bytes);
  // Writes the central directory; false when any step failed.
  bool Finish();

 private:
  void Add(const std::string& name, const std::string& bytes, int method);

  zipFile zip_ = nullptr;
  bool ok_ = false;
};

}  // namespace skinart
