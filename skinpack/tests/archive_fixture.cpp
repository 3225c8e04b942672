/*
 * Supplies the tests' zip bytes: the build's archive file, read once and kept for the process; an
 * in-memory zip unpacked through uicore's reader into a name-to-bytes map; and small zips written
 * by skinart::ZipWriter to a temporary file and read back.
 */
#include "archive_fixture.h"

#include <stdexcept>

#include <uicore/zip_archive.h>

#include "temp_dir.h"
#include "zip_writer.h"

namespace skintest {

const std::string& BuiltArchive() {
  static const std::string bytes = yctest::ReadFile(SKIN_ARCHIVE_PATH);
  return bytes;
}

std::map<std::string, std::string> ZipEntries(const std::string& zip) {
  std::map<std::string, std::string> entries;
  uicore::ZipArchive archive;
  if (!archive.Open(zip.data(), zip.size())) throw std::runtime_error("not a zip");
  for (const auto& name : archive.Names()) {
    std::string bytes;
    // Names ending in "/" are folders and are stored with empty bytes; any other unreadable entry
    // throws.
    if (name.back() != '/' && !archive.Read(name, bytes)) throw std::runtime_error("unreadable entry " + name);
    entries[name] = bytes;
  }
  return entries;
}

std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  yctest::TempDir dir;
  const std::string path = dir.file("fixture.zip");
  skinart::ZipWriter zip(path);
  for (const auto& [name, bytes] : entries) zip.AddFile(name, bytes);
  if (!zip.Finish()) throw std::runtime_error("cannot write fixture zip");
  return yctest::ReadFile(path);
}

}  // namespace skintest
