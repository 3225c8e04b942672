#include "hash/base64.h"

#include "base/textconv.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

namespace uk {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each 12-bit half of a triple maps to its two characters at once.
template <typename Char>
struct PairTable {
  std::array<std::array<Char, 2>, 4096> pairs{};
  constexpr PairTable() {
    for (int i = 0; i < 4096; ++i) pairs[i] = {static_cast<Char>(kAlphabet[i >> 6]), static_cast<Char>(kAlphabet[i & 63])};
  }
};
constexpr PairTable<char> kPairs8;
constexpr PairTable<char16_t> kPairs16;

template <typename Char>
constexpr const PairTable<Char>& Pairs() {
  if constexpr (sizeof(Char) == 1) return kPairs8;
  else return kPairs16;
}

// Decoding tables: each character's six bits already shifted to their place
// in a group of four; characters outside the alphabet carry bit 24.
constexpr uint32_t kForeign = 1u << 24;
struct DecodeTables {
  std::array<std::array<uint32_t, 256>, 4> shifted{};
  constexpr DecodeTables() {
    for (auto& table : shifted)
      for (auto& v : table) v = kForeign;
    for (uint32_t i = 0; i < 64; ++i) {
      const auto c = static_cast<uint8_t>(kAlphabet[i]);
      shifted[0][c] = i << 18;
      shifted[1][c] = i << 12;
      shifted[2][c] = i << 6;
      shifted[3][c] = i;
    }
  }
};
constexpr DecodeTables kDecode;

template <typename Char>
void EncodeTriples(const uint8_t* in, size_t size, Char* out) {
  const auto& pairs = Pairs<Char>().pairs;
  size_t i = 0;
  // Two triples from one 8-byte load while at least 8 bytes remain.
  for (; i + 8 <= size; i += 6, out += 8) {
    uint64_t v;
    std::memcpy(&v, in + i, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(out, pairs[(v >> 52) & 0xFFF].data(), 2 * sizeof(Char));
    std::memcpy(out + 2, pairs[(v >> 40) & 0xFFF].data(), 2 * sizeof(Char));
    std::memcpy(out + 4, pairs[(v >> 28) & 0xFFF].data(), 2 * sizeof(Char));
    std::memcpy(out + 6, pairs[(v >> 16) & 0xFFF].data(), 2 * sizeof(Char));
  }
  for (; i + 3 <= size; i += 3, out += 4) {
    const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    std::memcpy(out, pairs[v >> 12].data(), 2 * sizeof(Char));
    std::memcpy(out + 2, pairs[v & 0xFFF].data(), 2 * sizeof(Char));
  }
}

template <typename Char>
void EncodeTail(const uint8_t* in, size_t size, Char* out) {
  if (size == 0) return;
  const uint32_t v = (uint32_t{in[0]} << 16) | (size == 2 ? uint32_t{in[1]} << 8 : 0);
  out[0] = static_cast<Char>(kAlphabet[v >> 18]);
  out[1] = static_cast<Char>(kAlphabet[(v >> 12) & 63]);
  out[2] = static_cast<Char>(size == 2 ? kAlphabet[(v >> 6) & 63] : '=');
  out[3] = static_cast<Char>('=');
}

template <typename Char>
uint32_t Lookup(int place, Char c) {
  const auto unit = static_cast<std::make_unsigned_t<Char>>(c);
  return unit < 0x80 ? kDecode.shifted[place][unit] : kForeign;
}

template <typename Char>
size_t DecodeInto(std::basic_string_view<Char> text, char* out) {
  char* const start = out;
  const Char* p = text.data();
  const Char* const end = p + text.size();
  const auto& t = kDecode.shifted;
  // Whole groups of four alphabet characters, the common case, with one
  // test per group: every unit indexes the tables once it is below 256,
  // where all that is not in the alphabet carries kForeign.
  for (; end - p >= 4; p += 4, out += 3) {
    const auto u0 = static_cast<std::make_unsigned_t<Char>>(p[0]);
    const auto u1 = static_cast<std::make_unsigned_t<Char>>(p[1]);
    const auto u2 = static_cast<std::make_unsigned_t<Char>>(p[2]);
    const auto u3 = static_cast<std::make_unsigned_t<Char>>(p[3]);
    if constexpr (sizeof(Char) > 1) {
      if ((u0 | u1 | u2 | u3) > 0xFF) break;
    }
    const uint32_t v = t[0][u0] | t[1][u1] | t[2][u2] | t[3][u3];
    if (v & kForeign) break;
    out[0] = static_cast<char>(v >> 16);
    out[1] = static_cast<char>(v >> 8);
    out[2] = static_cast<char>(v);
  }
  // The last, short or interrupted group.
  uint32_t group = 0;
  int count = 0;
  for (; p < end; ++p) {
    const uint32_t v = Lookup(3, *p);
    if (v & kForeign) break;
    group = (group << 6) | v;
    ++count;
  }
  if (count == 2) {
    *out++ = static_cast<char>(group >> 4);
  } else if (count == 3) {
    *out++ = static_cast<char>(group >> 10);
    *out++ = static_cast<char>(group >> 2);
  }
  return static_cast<size_t>(out - start);
}

#if defined(__SSE2__)
bool NoBitsSet(__m128i v, __m128i mask) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, mask), _mm_setzero_si128())) == 0xFFFF;
}

__m128i InRange(__m128i c, char low, char high) {
  return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(low - 1))),
                       _mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(high + 1))));
}

// Sixteen ASCII characters to their six-bit values; false when one of them
// is not in the alphabet.
bool SixBitValues(__m128i c, __m128i& values) {
  const __m128i upper = InRange(c, 'A', 'Z');
  const __m128i lower = InRange(c, 'a', 'z');
  const __m128i digit = InRange(c, '0', '9');
  const __m128i plus = _mm_cmpeq_epi8(c, _mm_set1_epi8('+'));
  const __m128i slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
  const __m128i valid = _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(_mm_or_si128(digit, plus), slash));
  if (_mm_movemask_epi8(valid) != 0xFFFF) return false;
  // 'A' is 0, 'a' 26, '0' 52, '+' 62 and '/' 63.
  __m128i offset = _mm_and_si128(upper, _mm_set1_epi8(-'A'));
  offset = _mm_or_si128(offset, _mm_and_si128(lower, _mm_set1_epi8(26 - 'a')));
  offset = _mm_or_si128(offset, _mm_and_si128(digit, _mm_set1_epi8(52 - '0')));
  offset = _mm_or_si128(offset, _mm_and_si128(plus, _mm_set1_epi8(62 - '+')));
  offset = _mm_or_si128(offset, _mm_and_si128(slash, _mm_set1_epi8(63 - '/')));
  values = _mm_add_epi8(c, offset);
  return true;
}

// Decodes sixteen characters (four groups) into twelve UTF-16 units (and a
// spare thirteenth); false, with nothing decoded, unless all of them are in
// the alphabet and their bytes are ASCII other than NUL.
bool DecodeSixteen(const char16_t* p, char16_t* o) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
  if (!NoBitsSet(_mm_or_si128(a, b), _mm_set1_epi16(static_cast<short>(0xFF80)))) return false;
  __m128i v;
  if (!SixBitValues(_mm_packus_epi16(a, b), v)) return false;
  // Two six-bit values to twelve bits per 16-bit lane, two of those to a
  // group's 24 bits per 32-bit lane.
  const __m128i pairs = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)), 6), _mm_srli_epi16(v, 8));
  const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
  if (!NoBitsSet(groups, _mm_set1_epi32(0x00808080))) return false;
  const __m128i withTop = _mm_or_si128(groups, _mm_set1_epi32(static_cast<int>(0xFF000000)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(withTop, _mm_setzero_si128())) != 0) return false;
  // Each lane holds 0x00b0b1b2; byte-swapped and shifted it lies in memory
  // as b0 b1 b2 0, and widened to 16 bits as the three units and a spare.
  __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(groups, 0xB1), 0xB1);
  swapped = _mm_or_si128(_mm_slli_epi16(swapped, 8), _mm_srli_epi16(swapped, 8));
  const __m128i ordered = _mm_srli_epi32(swapped, 8);
  const __m128i low = _mm_unpacklo_epi8(ordered, _mm_setzero_si128());
  const __m128i high = _mm_unpackhi_epi8(ordered, _mm_setzero_si128());
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), low);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 3), _mm_unpackhi_epi64(low, low));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 6), high);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 9), _mm_unpackhi_epi64(high, high));
  return true;
}
#endif

}  // namespace

void Base64EncodeTriples(const uint8_t* in, size_t size, char16_t* out) { EncodeTriples(in, size, out); }
void Base64EncodeTriples(const uint8_t* in, size_t size, char* out) { EncodeTriples(in, size, out); }
void Base64EncodeTail(const uint8_t* in, size_t size, char16_t* out) { EncodeTail(in, size, out); }
void Base64EncodeTail(const uint8_t* in, size_t size, char* out) { EncodeTail(in, size, out); }
size_t Base64DecodeInto(std::u16string_view text, char* out) { return DecodeInto(text, out); }
size_t Base64DecodeInto(std::string_view text, char* out) { return DecodeInto(text, out); }

void Base64DecodeText(std::u16string_view text, std::u16string& out) {
  // One spare unit for the wide stores of the fast loop.
  out.resize(text.size() / 4 * 3 + 1);
  char16_t* o = out.data();
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  const auto& t = kDecode.shifted;
#if defined(__SSE2__)
  for (; end - p >= 16 && DecodeSixteen(p, o); p += 16, o += 12) {
  }
#endif
  // Groups whose three bytes are ASCII other than NUL are their own UTF-16
  // text; the first other group ends this loop and the general path goes on
  // from there, at the same group and a character boundary.
  for (; end - p >= 4; p += 4, o += 3) {
    if ((p[0] | p[1] | p[2] | p[3]) > 0xFF) break;
    const uint32_t v = t[0][p[0]] | t[1][p[1]] | t[2][p[2]] | t[3][p[3]];
    if ((v & kForeign) || (v & 0x808080) || ((v - 0x010101) & ~v & 0x808080)) break;
    o[0] = static_cast<char16_t>(v >> 16);
    o[1] = static_cast<char16_t>((v >> 8) & 0xFF);
    o[2] = static_cast<char16_t>(v & 0xFF);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  if (p == end) return;
  std::string bytes(static_cast<size_t>(end - p) / 4 * 3 + 2, '\0');
  bytes.resize(DecodeInto(std::u16string_view(p, static_cast<size_t>(end - p)), bytes.data()));
  out += yc::FromUtf8(yc::UntilNul(bytes));
}

std::string Base64Encode(std::string_view bytes) {
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  const auto in = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t whole = bytes.size() / 3 * 3;
  EncodeTriples(in, whole, out.data());
  EncodeTail(in + whole, bytes.size() - whole, out.data() + whole / 3 * 4);
  return out;
}

std::string Base64Decode(std::string_view text) {
  std::string out(text.size() / 4 * 3 + 2, '\0');
  out.resize(DecodeInto(text, out.data()));
  return out;
}

}  // namespace uk
