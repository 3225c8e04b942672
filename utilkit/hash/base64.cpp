#include "hash/base64.h"

#include <array>
#include <cstdint>

namespace uk {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeIndex() {
  std::array<int8_t, 256> index{};
  for (auto& v : index) v = -1;
  for (int i = 0; i < 64; ++i) index[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
  return index;
}
constexpr std::array<int8_t, 256> kIndex = MakeIndex();

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.resize((bytes.size() + 2) / 3 * 4);
  auto in = reinterpret_cast<const uint8_t*>(bytes.data());
  char* o = out.data();
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, o += 4) {
    const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest) {
    const uint32_t v = (uint32_t{in[i]} << 16) | (rest == 2 ? uint32_t{in[i + 1]} << 8 : 0);
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    o[3] = '=';
  }
  return out;
}

std::string Base64Decode(std::string_view text) {
  std::string out(text.size() / 4 * 3 + 2, '\0');
  char* o = out.data();
  uint32_t group = 0;
  int count = 0;
  for (char c : text) {
    const int v = kIndex[static_cast<uint8_t>(c)];
    if (v < 0) break;
    group = (group << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      o[0] = static_cast<char>(group >> 16);
      o[1] = static_cast<char>(group >> 8);
      o[2] = static_cast<char>(group);
      o += 3;
      group = 0;
      count = 0;
    }
  }
  if (count == 2) {
    *o++ = static_cast<char>(group >> 4);
  } else if (count == 3) {
    *o++ = static_cast<char>(group >> 10);
    *o++ = static_cast<char>(group >> 2);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

}  // namespace uk
