/*
 * Lets minizip read a zip straight from a byte range: the file functions below take the opaque
 * pointer as the Cursor and move its offset, and MemoryZip passes them &cursor_ when it opens the
 * archive. The bytes are never copied, so they must outlive the object; Read and ForEachName both
 * move minizip's current entry.
 */
#include "memory_zip.h"

#include <cstring>

namespace skinpack {
namespace {

using Cursor = MemoryZip::Cursor;

// Only read opens succeed; the name given to unzOpen2 is ignored and the stream is the cursor
// itself.
voidpf OpenCursor(voidpf opaque, const char*, int mode) {
  return (mode & ZLIB_FILEFUNC_MODE_WRITE) ? nullptr : opaque;
}

uLong ReadCursor(voidpf, voidpf stream, void* buf, uLong size) {
  auto* c = static_cast<Cursor*>(stream);
  const size_t left = c->size - c->offset;
  // Clamps to what is left: with size 100 and offset 90, a request for 30 copies 10 and returns
  // 10.
  const size_t n = size < left ? size : left;
  std::memcpy(buf, c->data + c->offset, n);
  c->offset += n;
  return static_cast<uLong>(n);
}

uLong WriteNothing(voidpf, voidpf, const void*, uLong) { return 0; }

long TellCursor(voidpf, voidpf stream) { return static_cast<long>(static_cast<Cursor*>(stream)->offset); }

long SeekCursor(voidpf, voidpf stream, uLong offset, int origin) {
  auto* c = static_cast<Cursor*>(stream);
  size_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = c->offset; break;
    case ZLIB_FILEFUNC_SEEK_END: base = c->size; break;
    default: return -1;
  }
  // Offsets are unsigned, so seeks only go forward from base; comparing with size - base cannot
  // overflow and keeps offset at most size, so from SEEK_END only 0 is accepted.
  if (offset > c->size - base) return -1;
  c->offset = base + offset;
  return 0;
}

int CloseCursor(voidpf, voidpf) { return 0; }

int CursorError(voidpf, voidpf) { return 0; }

}  // namespace

MemoryZip::MemoryZip(const unsigned char* data, size_t size) : cursor_{data, size, 0} {
  // Null or empty input leaves zip_ null, so IsOpen is false.
  if (!data || size == 0) return;
  zlib_filefunc_def functions{};
  functions.zopen_file = OpenCursor;
  functions.zread_file = ReadCursor;
  functions.zwrite_file = WriteNothing;
  functions.ztell_file = TellCursor;
  functions.zseek_file = SeekCursor;
  functions.zclose_file = CloseCursor;
  functions.zerror_file = CursorError;
  functions.opaque = &cursor_;
  zip_ = unzOpen2("memory", &functions);
}

MemoryZip::~MemoryZip() {
  if (zip_) unzClose(zip_);
}

bool MemoryZip::Read(const std::string& name, std::string& bytes) {
  bytes.clear();
  // The 1 asks minizip for a case-sensitive name match.
  if (!zip_ || unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK) return false;
  unz_file_info info{};
  if (unzGetCurrentFileInfo(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (unzOpenCurrentFile(zip_) != UNZ_OK) return false;
  bytes.resize(info.uncompressed_size);
  const int read = bytes.empty() ? 0 : unzReadCurrentFile(zip_, bytes.data(), static_cast<unsigned>(bytes.size()));
  // The entry counts only when every byte arrived and closing reports no error; otherwise bytes is
  // left empty.
  const bool whole = unzCloseCurrentFile(zip_) == UNZ_OK && read == static_cast<int>(bytes.size());
  if (!whole) bytes.clear();
  return whole;
}

void MemoryZip::ForEachName(const std::function<void(const std::string&)>& visit) {
  if (!zip_) return;
  for (int status = unzGoToFirstFile(zip_); status == UNZ_OK; status = unzGoToNextFile(zip_)) {
    unz_file_info info{};
    char name[1024];
    if (unzGetCurrentFileInfo(zip_, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return;
    visit(name);
  }
}

}  // namespace skinpack
