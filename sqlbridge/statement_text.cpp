#include "statement_text.h"

#include <cstdint>
#include <cstring>

#include "base/textconv.h"

namespace sb {

bool ToServerText(const CString& text, std::string& out) {
  if (text.str().find(u'\0') != std::u16string::npos) return false;
  return yc::Utf16ToUtf8(text.str(), out);
}

bool ToStatementText(const CString& statement, std::string& out) {
  std::string bytes;
  if (!ToServerText(statement, bytes)) return false;
  if (bytes.find('\\') == std::string::npos) {
    out = std::move(bytes);
    return true;
  }
  // A backslash byte never occurs inside a UTF-8 sequence, so doubling the
  // bytes doubles exactly the text's backslashes.
  out.clear();
  out.reserve(bytes.size() + bytes.size() / 8);
  for (size_t from = 0;;) {
    const size_t at = bytes.find('\\', from);
    if (at == std::string::npos) {
      out.append(bytes, from);
      return true;
    }
    out.append(bytes, from, at + 1 - from);
    out.push_back('\\');
    from = at + 1;
  }
}

namespace {

constexpr size_t kNotCommon = size_t(-1);
constexpr uint64_t kHighBits = 0x8080808080808080u;

bool IsAsciiBlock(const unsigned char* in) {
  uint64_t block;
  std::memcpy(&block, in, sizeof block);
  return (block & kHighBits) == 0;
}

// Decodes the usual characters (one to three bytes) into `out`, which has
// room for `length` units, and returns how many it wrote; kNotCommon at
// anything else (four-byte characters, malformed bytes).
size_t DecodeCommon(const unsigned char* in, size_t length, char16_t* out) {
  const unsigned char* const end = in + length;
  char16_t* const first = out;
  while (in < end) {
    // Plain ASCII runs, the bulk of numbers and names, go eight bytes at a time.
    if (end - in >= 8 && IsAsciiBlock(in)) {
      for (int i = 0; i < 8; ++i) out[i] = char16_t(in[i]);
      in += 8;
      out += 8;
      continue;
    }
    const unsigned lead = in[0];
    if (lead < 0x80) {
      *out++ = char16_t(lead);
      ++in;
      continue;
    }
    if ((lead & 0xE0) == 0xC0 && end - in >= 2 && (in[1] & 0xC0) == 0x80) {
      const unsigned cp = (lead & 0x1F) << 6 | (in[1] & 0x3F);
      if (cp < 0x80) return kNotCommon;
      *out++ = char16_t(cp);
      in += 2;
      continue;
    }
    if ((lead & 0xF0) == 0xE0 && end - in >= 3 && (in[1] & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80) {
      const unsigned cp = (lead & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F);
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return kNotCommon;
      *out++ = char16_t(cp);
      in += 3;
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

// Values are read by the hundred thousand and most are short, so the usual
// characters are decoded straight into place; anything else takes the general
// conversion, which replaces what is malformed.
CString FromServerText(const char* bytes, unsigned long length) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  if (length <= kDecodedOnStack) {
    char16_t units[kDecodedOnStack];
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
