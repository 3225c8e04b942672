/*
 * Writes zip archives through minizip's zip API: the ZipWriter constructor opens the file, each
 * Add opens, writes and closes one entry, and Finish closes the archive and reports whether every
 * step succeeded. The first failure clears ok_, and every later Add then returns at once.
 * WriteZipInPlace builds the archive under a ".part" name, removes it on failure and renames it
 * over the target on success.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <fstream>
#include <sstream>

namespace skinart {
namespace {

// 1980-01-01 00:00 in MS-DOS form, the earliest date a zip can hold.
constexpr uLong kFixedDosDate = (1u << 21) | (1u << 16);

}  // namespace

ZipWriter::ZipWriter(const std::string& path) {
  zip_ = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ok_ = zip_ != nullptr;
}

ZipWriter::~ZipWriter() {
  if (zip_) zipClose(zip_, nullptr);
}

// Method 0 stores the entry uncompressed; with no bytes, nothing is written into it.
void ZipWriter::AddFolder(const std::string& name) { Add(name, {}, 0); }

void ZipWriter::AddFile(const std::string& name, const std::string& bytes) { Add(name, bytes, Z_DEFLATED); }

void ZipWriter::Add(const std::string& name, const std::string& bytes, int method) {
  if (!ok_) return;
  zip_fileinfo info{};
  // Every entry carries this one date, so the archive does not depend on when it was built.
  info.dosDate = kFixedDosDate;
  if (zipOpenNewFileInZip(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                          Z_BEST_COMPRESSION) != ZIP_OK) {
    ok_ = false;
    return;
  }
  if (!bytes.empty() && zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK) {
    ok_ = false;
  }
  if (zipCloseFileInZip(zip_) != ZIP_OK) ok_ = false;
}

bool ZipWriter::Finish() {
  if (!zip_) return false;
  if (zipClose(zip_, nullptr) != ZIP_OK) ok_ = false;
  // Nulling the handle stops the destructor from closing the archive a second time.
  zip_ = nullptr;
  return ok_;
}

bool WriteZipInPlace(const std::filesystem::path& archive, const ZipEntries& entries) {
  const std::filesystem::path partial = archive.string() + ".part";
  ZipWriter zip(partial.string());
  for (const auto& [name, bytes] : entries) {
    // Names ending in "/" become folder entries; everything else is deflated.
    if (name.back() == '/') zip.AddFolder(name);
    else zip.AddFile(name, bytes);
  }
  if (!zip.Finish()) {
    std::filesystem::remove(partial);
    return false;
  }
  std::filesystem::rename(partial, archive);
  return true;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace skinart
