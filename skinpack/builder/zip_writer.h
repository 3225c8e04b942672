// Writes a plain deflate zip whose bytes depend only on its entries: fixed
// dates, no extra fields, entries in the order given.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

// An entry's name and bytes; a folder's name ends with "/".
using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// Writes the entries beside `archive` and renames the result into place, so a
// failed run never leaves a half-written archive behind; false, with nothing
// left beside it, when the zip could not be written.
bool WriteZipInPlace(const std::filesystem::path& archive, const ZipEntries& entries);

// A file's whole content, for a zip entry.
std::string ReadBytes(const std::filesystem::path& path);

}  // namespace skinart
