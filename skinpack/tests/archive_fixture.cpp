#include "archive_fixture.h"

#include <stdexcept>

#include "memory_zip.h"
#include "temp_dir.h"
#include "zip_writer.h"

namespace skintest {

const std::string& BuiltArchive() {
  static const std::string bytes = yctest::ReadFile(SKIN_ARCHIVE_PATH);
  return bytes;
}

std::map<std::string, std::string> ZipEntries(const std::string& zip) {
  std::map<std::string, std::string> entries;
  const auto* data = reinterpret_cast<const unsigned char*>(zip.data());
  skinpack::MemoryZip reader(data, zip.size());
  std::vector<std::string> names;
  reader.ForEachName([&](const std::string& name) { names.push_back(name); });
  for (const auto& name : names) {
    std::string bytes;
    if (name.back() != '/' && !reader.Read(name, bytes)) throw std::runtime_error("unreadable entry " + name);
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
