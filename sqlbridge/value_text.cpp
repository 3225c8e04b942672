#include "value_text.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/textconv.h"

namespace sb {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080u;
constexpr size_t kNotCommon = size_t(-1);

template <typename Word>
Word Load(const unsigned char* in) {
  Word word;
  std::memcpy(&word, in, sizeof word);
  return word;
}

// Reads whole words, overlapping at the end, and never past the value.
bool IsAscii(const unsigned char* in, size_t length) {
  uint64_t bytes = 0;
  if (length >= 8) {
    for (size_t at = 0; at + 8 < length; at += 8) {
      bytes |= Load<uint64_t>(in + at);
      if (bytes & kHighBits) return false;
    }
    bytes |= Load<uint64_t>(in + length - 8);
  } else if (length >= 4) {
    bytes = Load<uint32_t>(in) | Load<uint32_t>(in + length - 4);
  } else {
    for (size_t at = 0; at < length; ++at) bytes |= in[at];
  }
  return (bytes & kHighBits) == 0;
}

template <size_t N>
void Widen(const unsigned char* in, char16_t* out) {
  for (size_t i = 0; i < N; ++i) out[i] = char16_t(in[i]);
}

// Widens ASCII in whole words like IsAscii, writing some units twice.
void WidenAscii(const unsigned char* in, size_t length, char16_t* out) {
  if (length >= 8) {
    for (size_t at = 0; at + 8 < length; at += 8) Widen<8>(in + at, out + at);
    Widen<8>(in + length - 8, out + length - 8);
  } else if (length >= 4) {
    Widen<4>(in, out);
    Widen<4>(in + length - 4, out + length - 4);
  } else {
    for (size_t at = 0; at < length; ++at) out[at] = char16_t(in[at]);
  }
}

// Decodes the usual characters (one to three bytes) into `out`, which has
// room for `length` units, and returns how many it wrote; kNotCommon at
// anything else (four-byte characters, malformed bytes).
size_t DecodeCommon(const unsigned char* in, size_t length, char16_t* out) {
  const unsigned char* const end = in + length;
  char16_t* const first = out;
  while (in < end) {
    const unsigned lead = in[0];
    if (lead < 0x80) {
      // A run of ASCII: eight bytes at a time while they last, then singly.
      while (end - in >= 8 && (Load<uint64_t>(in) & kHighBits) == 0) {
        Widen<8>(in, out);
        in += 8;
        out += 8;
      }
      while (in < end && *in < 0x80) *out++ = char16_t(*in++);
      continue;
    }
    // A continuation byte xor 0x80 is below 0x40.
    if (lead >= 0xE0 && lead < 0xF0 && end - in >= 3 && ((in[1] ^ 0x80u) | (in[2] ^ 0x80u)) < 0x40) {
      const unsigned cp = (lead & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F);
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return kNotCommon;
      *out++ = char16_t(cp);
      in += 3;
      continue;
    }
    if (lead >= 0xC2 && lead < 0xE0 && end - in >= 2 && (in[1] ^ 0x80u) < 0x40) {
      *out++ = char16_t((lead & 0x1F) << 6 | (in[1] & 0x3F));
      in += 2;
      continue;
    }
    return kNotCommon;
  }
  return size_t(out - first);
}

// Values up to this many bytes are decoded on the stack and then copied into
// a text of their exact size, which short ones keep without an allocation.
constexpr size_t kDecodedOnStack = 256;

}  // namespace

// Values are read by the hundred thousand and most are short: ASCII ones (ids,
// numbers, dates) are widened word by word, other usual characters decoded
// one by one; anything else takes the general conversion, which replaces what
// is malformed.
CString FromServerText(const char* bytes, unsigned long length) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  if (length <= kDecodedOnStack) {
    char16_t units[kDecodedOnStack];
    if (IsAscii(in, length)) {
      WidenAscii(in, length, units);
      return CString(std::u16string_view(units, length));
    }
    const size_t count = DecodeCommon(in, length, units);
    if (count != kNotCommon) return CString(std::u16string_view(units, count));
  } else {
    std::u16string text(length, u'\0');  // never more UTF-16 units than UTF-8 bytes
    const size_t count = DecodeCommon(in, length, text.data());
    if (count != kNotCommon) {
      text.resize(count);
      return CString(std::move(text));
    }
  }
  return CString(yc::FromUtf8(std::string_view(bytes, length)));
}

}  // namespace sb
