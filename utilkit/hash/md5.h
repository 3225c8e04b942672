// MD5 message digest (RFC 1321), fed in pieces of any size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace uk {

class Md5 {
 public:
  using Digest = std::array<uint8_t, 16>;

  void Update(const void* data, size_t size);
  Digest Final();

  // Hashes the longest run of whole 64-unit blocks at the start of `units`
  // in which every unit is ASCII other than NUL, one byte a unit, converting
  // as it hashes; returns the units hashed. Hashes nothing while bytes of an
  // earlier Update wait for a whole block.
  size_t UpdateAsciiUnits(std::u16string_view units);

  static Digest Of(const void* data, size_t size);
  static std::string Hex(const Digest& digest);

 private:
  // Runs the compression over whole 64-byte blocks.
  void Transform(const uint8_t* block, size_t blocks);

  uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  uint64_t totalBytes_ = 0;
  uint8_t carry_[64] = {};
};

}  // namespace uk
