#include "zip_entry.h"

#include "base/zip_memory.h"

namespace ycsetup {

std::optional<std::string> ReadZipEntry(const void* data, size_t size, const std::string& name, size_t limit) {
  unzFile zip = yc::OpenZipInMemory(data, size);
  if (!zip) return std::nullopt;
  struct Closer {
    unzFile z;
    ~Closer() { unzClose(z); }
  } closer{zip};
  // Case-sensitive, as the entry names are written.
  if (unzLocateFile(zip, name.c_str(), 1) != UNZ_OK) return std::nullopt;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      info.uncompressed_size > limit || unzOpenCurrentFile(zip) != UNZ_OK)
    return std::nullopt;
  std::string bytes(static_cast<size_t>(info.uncompressed_size), '\0');
  const int read = bytes.empty() ? 0 : unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
  // Closing checks the CRC once the whole entry has been read.
  const bool closed = unzCloseCurrentFile(zip) == UNZ_OK;
  if (!closed || read != static_cast<int>(bytes.size())) return std::nullopt;
  return bytes;
}

}  // namespace ycsetup
