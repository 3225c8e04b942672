/*
 * Computes MD5 in pieces of any size, with totalBytes_ as the shared state: its remainder modulo
 * 64 is the number of bytes waiting in carry_. Update first completes carry_, then passes whole
 * blocks from the caller's buffer to Transform, and keeps the remainder. UpdateAsciiUnits instead
 * feeds 16-bit units straight into Compress, narrowing each to one byte, but only while nothing
 * waits in carry_. Final pads through Update so that the length ends a block, then writes the
 * state words out.
 */
#include "hash/md5.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace uk {
namespace {

// n must lie in 1..31, since a shift by 32 is undefined; every step passes a shift between 4 and
// 23.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Reads four bytes as a little-endian word on any host, and memcpy allows any alignment; bytes 01
// 02 03 04 give 0x04030201.
inline uint32_t LoadLe(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

// The message word and constant are added before the round function, which
// waits for the previous step; G is split into two additions of disjoint bit
// sets, so its halves run side by side.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
  a += (x) + (t);                        \
  a += f(b, c, d);                       \
  a = Rotl(a, s) + b;
#define MD5_STEP_G(a, b, c, d, x, t, s) \
  a += (x) + (t);                       \
  a += (c) & ~(d);                      \
  a += (b) & (d);                       \
  a = Rotl(a, s) + b;
// Picks y where x has a 1 and z where x has a 0, the same as (x & y) | (~x & z) with one operation
// fewer.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Runs the compression over up to `blocks` blocks whose sixteen message
// words `load(index, x)` supplies; a false from it stops before that block.
// Returns the blocks compressed.
template <typename Load>
size_t Compress(uint32_t state[4], size_t blocks, const Load& load) {
  // The state stays in locals across all blocks and is written back once after the loop.
  uint32_t sa = state[0], sb = state[1], sc = state[2], sd = state[3];
  size_t done = 0;
  for (; done < blocks; ++done) {
    uint32_t x[16];
    // The loader fills all sixteen words; on false, the state holds only the blocks before this
    // one.
    if (!load(done, x)) break;
    uint32_t a = sa, b = sb, c = sc, d = sd;

    // Four rounds of sixteen steps, each step updating the next of a, d, c, b in turn; the word
    // order, constants and shifts are fixed by the algorithm, and any change gives another digest.
    MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22)
    MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22)
    MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22)
    MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22)

    MD5_STEP_G(a, b, c, d, x[1], 0xf61e2562, 5)
    MD5_STEP_G(d, a, b, c, x[6], 0xc040b340, 9)
    MD5_STEP_G(c, d, a, b, x[11], 0x265e5a51, 14)
    MD5_STEP_G(b, c, d, a, x[0], 0xe9b6c7aa, 20)
    MD5_STEP_G(a, b, c, d, x[5], 0xd62f105d, 5)
    MD5_STEP_G(d, a, b, c, x[10], 0x02441453, 9)
    MD5_STEP_G(c, d, a, b, x[15], 0xd8a1e681, 14)
    MD5_STEP_G(b, c, d, a, x[4], 0xe7d3fbc8, 20)
    MD5_STEP_G(a, b, c, d, x[9], 0x21e1cde6, 5)
    MD5_STEP_G(d, a, b, c, x[14], 0xc33707d6, 9)
    MD5_STEP_G(c, d, a, b, x[3], 0xf4d50d87, 14)
    MD5_STEP_G(b, c, d, a, x[8], 0x455a14ed, 20)
    MD5_STEP_G(a, b, c, d, x[13], 0xa9e3e905, 5)
    MD5_STEP_G(d, a, b, c, x[2], 0xfcefa3f8, 9)
    MD5_STEP_G(c, d, a, b, x[7], 0x676f02d9, 14)
    MD5_STEP_G(b, c, d, a, x[12], 0x8d2a4c8a, 20)

    MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23)
    MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23)
    MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23)
    MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23)

    MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21)
    MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21)
    MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21)
    MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21)

    sa += a;
    sb += b;
    sc += c;
    sd += d;
  }
  // Written back even when the loader stopped early, so the blocks already compressed stay
  // counted.
  state[0] = sa;
  state[1] = sb;
  state[2] = sc;
  state[3] = sd;
  // Callers advance their input and totalBytes_ by this count times 64.
  return done;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_STEP_G
#undef MD5_H
#undef MD5_I

// Sixteen message words from 64 units, one byte each, when every unit is
// ASCII other than NUL.
bool LoadAsciiUnits(const char16_t* units, uint32_t x[16]) {
#if defined(__SSE2__)
  // Each of the four passes takes sixteen units, two loads of eight; unaligned loads, since a
  // string view's data has no 16-byte alignment.
  const __m128i zero = _mm_setzero_si128();
  __m128i any = zero, nul = zero;
  __m128i packed[4];
  for (int k = 0; k < 4; ++k) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 16 * k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 16 * k + 8));
    any = _mm_or_si128(any, _mm_or_si128(a, b));
    nul = _mm_or_si128(nul, _mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero)));
    // Saturating narrowing of units 0-7 and 8-15 gives sixteen bytes in unit order; a unit above
    // 0xFF would saturate, but the test below rejects it first.
    packed[k] = _mm_packus_epi16(a, b);
  }
  // High is nonzero when any unit has a bit of 0xFF80 set; for the unit 0x00E9 this gives 0x0080,
  // so the block is rejected.
  const __m128i high = _mm_and_si128(any, _mm_set1_epi16(static_cast<short>(0xFF80)));
  if (_mm_movemask_epi8(_mm_or_si128(nul, _mm_xor_si128(_mm_cmpeq_epi8(high, zero), _mm_set1_epi8(-1)))) != 0)
    return false;
  // The 64 bytes in unit order read as little-endian words, which is what LoadLe would give.
  std::memcpy(x, packed, 64);  // x86 is little-endian
  return true;
#else
  uint8_t bytes[64];
  for (int i = 0; i < 64; ++i) {
    // One test covers both NUL and every unit of 0x80 and above, those above 0xFF included.
    if (units[i] == 0 || units[i] >= 0x80) return false;
    bytes[i] = static_cast<uint8_t>(units[i]);
  }
  for (int i = 0; i < 16; ++i) x[i] = LoadLe(bytes + 4 * i);
  return true;
#endif
}

}  // namespace

// Needs 64 * blocks readable bytes; blocks may be zero, and the loader never refuses, so every
// block is compressed.
void Md5::Transform(const uint8_t* block, size_t blocks) {
  Compress(state_, blocks, [block](size_t index, uint32_t x[16]) {
    const uint8_t* words = block + 64 * index;
    for (int i = 0; i < 16; ++i) x[i] = LoadLe(words + 4 * i);
    return true;
  });
}

size_t Md5::UpdateAsciiUnits(std::u16string_view units) {
  // Units hashed now would follow bytes that have not yet filled a block, so the caller falls back
  // to Update.
  if (totalBytes_ % 64 != 0) return 0;
  // Stops at the first block with a rejected unit: of 200 units with a non-ASCII unit at index 70,
  // only block 0 (units 0-63) is hashed, and 64 is returned.
  const size_t blocks = Compress(state_, units.size() / 64,
                                 [&units](size_t index, uint32_t x[16]) { return LoadAsciiUnits(units.data() + 64 * index, x); });
  totalBytes_ += blocks * 64;
  return blocks * 64;
}

void Md5::Update(const void* data, size_t size) {
  auto p = static_cast<const uint8_t*>(data);
  // The bytes already waiting in carry_ from earlier calls.
  size_t used = totalBytes_ % 64;
  totalBytes_ += size;
  if (used) {
    // With 60 bytes waiting and 10 given, 4 complete the carried block, it is compressed, and 6 go
    // on.
    const size_t take = std::min(size, 64 - used);
    std::memcpy(carry_ + used, p, take);
    p += take;
    size -= take;
    if (used + take < 64) return;
    Transform(carry_, 1);
  }
  // Whole blocks come straight from the caller's buffer.
  Transform(p, size / 64);
  p += size / 64 * 64;
  size %= 64;
  // Keeps the tail, and totalBytes_ % 64 now equals its size.
  if (size) std::memcpy(carry_, p, size);
}

Md5::Digest Md5::Final() {
  // Taken before padding, since the Updates below raise totalBytes_.
  const uint64_t bits = totalBytes_ * 8;
  static const uint8_t kPadding[64] = {0x80};
  const size_t used = totalBytes_ % 64;
  // Pads to 56 modulo 64 with at least one byte: 55 waiting gives 1 byte, 56 gives 64 and so a
  // whole extra block, 0 gives 56; the 8 length bytes then end a block.
  Update(kPadding, used < 56 ? 56 - used : 120 - used);
  uint8_t length[8];
  // The bit length goes in little-endian, lowest byte first.
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (8 * i));
  Update(length, 8);
  Digest out;
  // Each state word goes out low byte first, so the digest is 16 bytes.
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) out[4 * i + k] = static_cast<uint8_t>(state_[i] >> (8 * k));
  // The state is not reset, so a new message needs a new Md5.
  return out;
}

// A fresh object, so no earlier input can mix in.
Md5::Digest Md5::Of(const void* data, size_t size) {
  Md5 md5;
  md5.Update(data, size);
  return md5.Final();
}

// Always 32 characters, high nibble first: 0xAB gives "ab".
std::string Md5::Hex(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (uint8_t b : digest) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

}  // namespace uk
