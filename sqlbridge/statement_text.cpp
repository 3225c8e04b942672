/*
 * Turns UTF-16 statements and parameters into the UTF-8 bytes sent to the server, refusing NULs.
 * It also counts a statement's sent length without building it, so callers can reject an oversized
 * one cheaply.
 */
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
  // Without a backslash the converted bytes are moved out, with no second copy.
  if (bytes.find('\\') == std::string::npos) {
    out = std::move(bytes);
    return true;
  }
  // A backslash byte never occurs inside a UTF-8 sequence, so doubling the
  // bytes doubles exactly the text's backslashes.
  out.clear();
  // Reserves room for one doubled backslash in every eight bytes.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (size_t from = 0;;) {
    const size_t at = bytes.find('\\', from);
    if (at == std::string::npos) {
      out.append(bytes, from);
      return true;
    }
    // Copies up to and including the backslash, then adds a second one: a\b becomes a\\b.
    out.append(bytes, from, at + 1 - from);
    out.push_back('\\');
    from = at + 1;
  }
}

std::optional<size_t> StatementTextSize(std::u16string_view statement) {
  size_t bytes = 0;
  for (size_t i = 0; i < statement.size(); ++i) {
    const char16_t unit = statement[i];
    if (unit == u'\0') return std::nullopt;
    // Mirrors the conversion: one byte for ASCII, two for a backslash since it is sent doubled.
    if (unit < 0x80) {
      bytes += unit == u'\\' ? 2 : 1;
    } else if (unit < 0x800) {
      bytes += 2;
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      bytes += 3;
    } else if (unit <= 0xDBFF && i + 1 < statement.size() && statement[i + 1] >= 0xDC00 &&
               statement[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one is one 4-byte character; both units are consumed.
      bytes += 4;
      ++i;
    } else {
      return std::nullopt;  // a lone surrogate
    }
  }
  return bytes;
}

}  // namespace sb
