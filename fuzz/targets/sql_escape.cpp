// Sqlbridge's escape helper with outside text (the bytes as UTF-16LE): a
// value with a NUL or a lone surrogate is refused with an empty result; any
// other comes back with every quote doubled and nothing else changed, so it
// can never end the quoted literal it is put in.
#include <string>

#include "fuzz_targets.h"
#include "sqlbridge.h"

namespace {

std::u16string AsUtf16(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  return text;
}

// Written out here rather than taken from the conversions the helper uses,
// so that a fault there shows.
bool IsAcceptable(const std::u16string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\0' || (c >= 0xDC00 && c <= 0xDFFF)) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace

namespace ycfuzz {

int FuzzSqlEscape(const uint8_t* data, size_t size) {
  const std::u16string value = AsUtf16(data, size);
  CString escaped(u"stale");
  const int result = SB_MySql_EscapeString(CString(value), escaped);
  const std::u16string& out = escaped.str();
  if (!IsAcceptable(value)) {
    Require(result == 0, "a NUL or a lone surrogate is refused");
    Require(out.empty(), "a refused value leaves the result empty");
    return 0;
  }
  Require(result == 1, "any other value is escaped");

  // Reading the result as the server reads a literal's inside must give the
  // value back, and no quote may stand alone (it would end the literal).
  std::u16string undone;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == u'\'') {
      Require(i + 1 < out.size() && out[i + 1] == u'\'', "no lone quote");
      ++i;
    }
    undone.push_back(out[i]);
  }
  Require(undone == value, "only the quotes change");
  return 0;
}

}  // namespace ycfuzz
