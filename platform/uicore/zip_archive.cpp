#include "uicore/zip_archive.h"

#include <algorithm>
#include <map>

#include "base/zip_memory.h"

namespace uicore {
namespace {

// Far above any file of a skin (its images are a few hundred KB).
constexpr uint64_t kMaxEntryBytes = 64u << 20;

}  // namespace

struct ZipArchive::Impl {
  std::string bytes;
  unzFile file = nullptr;
  std::map<std::string, unz64_file_pos> index;  // normalized name -> entry
  std::vector<std::string> names;
};

ZipArchive::ZipArchive() : impl_(std::make_unique<Impl>()) {}
ZipArchive::~ZipArchive() { Close(); }

std::string ZipArchive::NormalizeName(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/' && (out.empty() || out.back() == '/')) continue;
    out += c;
  }
  return out;
}

bool ZipArchive::Open(const void* data, size_t size) {
  Close();
  if (data == nullptr || size == 0) return false;
  impl_->bytes.assign(static_cast<const char*>(data), size);
  impl_->file = yc::OpenZipInMemory(impl_->bytes.data(), impl_->bytes.size());
  if (impl_->file == nullptr) {
    impl_->bytes.clear();
    return false;
  }
  for (int rc = unzGoToFirstFile(impl_->file); rc == UNZ_OK; rc = unzGoToNextFile(impl_->file)) {
    char name[1024];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(impl_->file, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
      continue;
    // minizip leaves a name that fills the buffer unterminated; no skin has one.
    if (info.size_filename >= sizeof(name)) continue;
    unz64_file_pos pos;
    if (unzGetFilePos64(impl_->file, &pos) != UNZ_OK) continue;
    impl_->names.emplace_back(name);
    impl_->index.emplace(NormalizeName(name), pos);
  }
  return true;
}

bool ZipArchive::IsOpen() const { return impl_->file != nullptr; }

void ZipArchive::Close() {
  if (impl_->file) unzClose(impl_->file);
  impl_->file = nullptr;
  impl_->index.clear();
  impl_->names.clear();
  impl_->bytes.clear();
}

bool ZipArchive::Contains(const std::string& path) const {
  return impl_->index.count(NormalizeName(path)) != 0;
}

bool ZipArchive::Read(const std::string& path, std::string& out) const {
  out.clear();
  if (!impl_->file) return false;
  auto it = impl_->index.find(NormalizeName(path));
  if (it == impl_->index.end()) return false;
  unz64_file_pos pos = it->second;
  if (unzGoToFilePos64(impl_->file, &pos) != UNZ_OK) return false;
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(impl_->file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  // The size in the header is only a claim: the buffer grows with what
  // really comes out, up to the claim and never beyond the limit.
  if (info.uncompressed_size > kMaxEntryBytes) return false;
  if (unzOpenCurrentFile(impl_->file) != UNZ_OK) return false;
  std::string data;
  bool ok = true;
  char chunk[64 * 1024];
  for (;;) {
    const int n = unzReadCurrentFile(impl_->file, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0 || data.size() + static_cast<size_t>(n) > info.uncompressed_size) {
      ok = false;
      break;
    }
    data.append(chunk, static_cast<size_t>(n));
  }
  if (data.size() != info.uncompressed_size) ok = false;
  // Closing checks the CRC of a fully read entry.
  if (unzCloseCurrentFile(impl_->file) != UNZ_OK) ok = false;
  if (!ok) return false;
  out.swap(data);
  return true;
}

std::vector<std::string> ZipArchive::Names() const { return impl_->names; }

}  // namespace uicore
