#include "hash/base64.h"

#include "base/textconv.h"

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

}  // namespace

void Base64EncodeTriples(const uint8_t* in, size_t size, char16_t* out) { EncodeTriples(in, size, out); }
void Base64EncodeTriples(const uint8_t* in, size_t size, char* out) { EncodeTriples(in, size, out); }
void Base64EncodeTail(const uint8_t* in, size_t size, char16_t* out) { EncodeTail(in, size, out); }
void Base64EncodeTail(const uint8_t* in, size_t size, char* out) { EncodeTail(in, size, out); }
size_t Base64DecodeInto(std::u16string_view text, char* out) { return DecodeInto(text, out); }
size_t Base64DecodeInto(std::string_view text, char* out) { return DecodeInto(text, out); }

void Base64DecodeText(std::u16string_view text, std::u16string& out) {
  out.resize(text.size() / 4 * 3);
  char16_t* o = out.data();
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  const auto& t = kDecode.shifted;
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
