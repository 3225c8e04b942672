#include "statement_text.h"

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

// Values are read by the hundred thousand and most are short, so the usual
// characters (one to three bytes) are decoded straight into the text's own
// storage; anything else (four-byte characters, malformed bytes) takes the
// general conversion, which replaces what is malformed.
CString FromServerText(const char* bytes, unsigned long length) {
  std::u16string text(length, u'\0');  // never more UTF-16 units than UTF-8 bytes
  char16_t* out = text.data();
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  const auto* const end = in + length;
  while (in < end) {
    const unsigned lead = in[0];
    if (lead < 0x80) {
      *out++ = char16_t(lead);
      ++in;
      continue;
    }
    if ((lead & 0xE0) == 0xC0 && end - in >= 2 && (in[1] & 0xC0) == 0x80) {
      const unsigned cp = (lead & 0x1F) << 6 | (in[1] & 0x3F);
      if (cp >= 0x80) {
        *out++ = char16_t(cp);
        in += 2;
        continue;
      }
    } else if ((lead & 0xF0) == 0xE0 && end - in >= 3 && (in[1] & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80) {
      const unsigned cp = (lead & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F);
      if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        *out++ = char16_t(cp);
        in += 3;
        continue;
      }
    }
    return CString(yc::FromUtf8(std::string_view(bytes, length)));
  }
  text.resize(size_t(out - text.data()));
  return CString(std::move(text));
}

}  // namespace sb
