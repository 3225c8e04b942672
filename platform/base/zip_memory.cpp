/*
 * Lets minizip's unzip API read an archive held in a memory buffer, by supplying its own table of
 * file callbacks. OpenZipInMemory fills a zlib_filefunc64_def and passes a stack descriptor as
 * opaque. MemOpen copies that descriptor to the heap, so each opened stream tracks its own
 * position. MemRead, MemSeek and MemTell then work on that copy until MemClose deletes it. Writes
 * report zero bytes and the error callback always reports 0.
 */
#include "base/zip_memory.h"

#include <cstdint>
#include <cstring>

namespace yc {
namespace {

struct MemoryStream {
  const unsigned char* data;
  uint64_t size;
  uint64_t pos = 0;
};

// Each stream is a separate heap copy of the descriptor, and MemClose frees it.
voidpf MemOpen(voidpf opaque, const void*, int) { return new MemoryStream(*static_cast<const MemoryStream*>(opaque)); }

uLong MemRead(voidpf, voidpf stream, void* buf, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  // Once pos reaches size there are no bytes left, so a read at the end returns 0.
  const uint64_t left = s->pos < s->size ? s->size - s->pos : 0;
  const uLong n = static_cast<uLong>(left < size ? left : size);
  // An empty archive may have no bytes at all to copy from.
  if (n > 0) std::memcpy(buf, s->data + s->pos, n);
  s->pos += n;
  return n;
}

uLong MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T MemTell(voidpf, voidpf stream) { return static_cast<MemoryStream*>(stream)->pos; }

long MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<MemoryStream*>(stream);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = s->pos;
  else if (origin == ZLIB_FILEFUNC_SEEK_END) base = s->size;
  else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
  // The check subtracts rather than adds, so a huge offset cannot wrap around, and no position
  // past the end is accepted. With size 100 and pos 60, a SEEK_CUR of 40 lands at 100 while 41
  // fails. The offset is unsigned, so a seek never moves backwards from its base.
  if (base > s->size || offset > s->size - base) return -1;
  s->pos = base + offset;
  return 0;
}

int MemClose(voidpf, voidpf stream) {
  delete static_cast<MemoryStream*>(stream);
  return 0;
}

int MemError(voidpf, voidpf) { return 0; }

}  // namespace

unzFile OpenZipInMemory(const void* data, size_t size) {
  // Each open copies this, so it need not outlive the call.
  MemoryStream source{static_cast<const unsigned char*>(data), size};
  zlib_filefunc64_def funcs{};
  funcs.zopen64_file = MemOpen;
  funcs.zread_file = MemRead;
  funcs.zwrite_file = MemWrite;
  funcs.ztell64_file = MemTell;
  funcs.zseek64_file = MemSeek;
  funcs.zclose_file = MemClose;
  funcs.zerror_file = MemError;
  funcs.opaque = &source;
  // The name is only a label; MemOpen ignores it.
  return unzOpen2_64("memory", &funcs);
}

}  // namespace yc
