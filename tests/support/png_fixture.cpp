/*
 * Builds a PNG of 1-bit black pixels entirely in memory. It holds the signature, an IHDR, one IDAT
 * with the deflated rows, and IEND, and each chunk is framed by its length and CRC.
 */
#include "png_fixture.h"

#include <zlib.h>

#include <vector>

namespace yctest {
namespace {

void PutBigEndian32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian32(out, uint32_t(data.size()));
  // The CRC covers the chunk type and its data but not the length, which is why the two are joined
  // before hashing.
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  PutBigEndian32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// The rows, each a filter byte and the bits, compressed row by row so that
// the whole picture never lies in memory.
std::string CompressedRows(uint32_t width, uint32_t height) {
  // A row is one filter byte plus the width in bits rounded up to whole bytes. For example, width
  // 20000 gives 1 + 2500 = 2501 bytes, all zero: filter none and black pixels.
  const std::vector<unsigned char> row(1 + (width + 7) / 8, 0);
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::string out;
  unsigned char buffer[1 << 16];
  // The loop runs height + 1 times. The extra pass feeds no input and passes Z_FINISH so that the
  // end of the stream is written.
  for (uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = const_cast<Bytef*>(row.data());
    z.avail_in = last ? 0 : uInt(row.size());
    // Output is drained until deflate leaves part of the buffer unused, which means it has nothing
    // more to write for this input.
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

}  // namespace

std::string BlackPng(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBigEndian32(header, width);
  PutBigEndian32(header, height);
  header += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit grey, deflate, filter 0, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", CompressedRows(width, height));
  PutChunk(png, "IEND", "");
  return png;
}

}  // namespace yctest
