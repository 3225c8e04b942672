/*
 * Formats and parses small text values: integers and doubles through CString::Formatted, the
 * substring between two markers, a six-digit hex colour with red in the low byte, a random version
 * 4 GUID, and a threshold test on one character. Each function stands alone and keeps no state.
 */
#include <sys/random.h>

#include <array>
#include <cstdint>

#include "text/uk_text.h"

CString UK_IntToString(int value) { return CString::Formatted(u"%d", value); }

CString UK_DoubleToString(double value, int type) {
  static constexpr const char16_t* kFormats[] = {u"%.0f", u"%.1f", u"%.2f", u"%.3f"};
  // Types 0 to 3 choose that many decimals; anything else falls back to %f, which prints six.
  return CString::Formatted(type >= 0 && type <= 3 ? kFormats[type] : u"%f", value);
}

int UK_FindStr(CString text, int start, CString begin, CString end, CString& out) {
  // out is cleared first, so every failing path leaves it empty.
  out.Empty();
  // A start equal to the length is allowed, so an empty begin marker can still match at the very
  // end.
  if (start < 0 || start > text.GetLength()) return -1;
  const int found = text.Find(begin, start);
  if (found < 0) return -1;
  const int valueStart = found + begin.GetLength();
  const int valueEnd = text.Find(end, valueStart);
  // With no end marker after the value, out stays empty but the value start is still returned,
  // e.g. "key=value;" with "#" returns 4.
  if (valueEnd >= 0) out = text.Mid(valueStart, valueEnd - valueStart);
  return valueStart;
}

namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// Reads up to three fields of at most two hex digits each (blanks before a
// field skipped) and stops at the first character that does not fit, as
// "%02x%02x%02x" scanning does; the fields never read stay 0.
unsigned int UK_StringToColor(CString text) {
  const std::u16string& s = text.str();
  unsigned int fields[3] = {0, 0, 0};
  size_t pos = 0;
  for (unsigned int& field : fields) {
    while (pos < s.size() && (s[pos] == u' ' || (s[pos] >= u'\t' && s[pos] <= u'\r'))) ++pos;
    int digits = 0;
    while (digits < 2 && pos < s.size() && HexDigit(s[pos]) >= 0) {
      field = field * 16 + static_cast<unsigned int>(HexDigit(s[pos++]));
      ++digits;
    }
    // A field with no digits ends parsing, so later fields stay 0.
    if (digits == 0) break;
  }
  // The first field is the low byte: "ff8000" gives 0xFF | 0x80 << 8 = 33023.
  return fields[0] | (fields[1] << 8) | (fields[2] << 16);
}

CString UK_ColorToString(unsigned int color) {
  // Writes the low byte first, making it the inverse of UK_StringToColor for six-digit input; the
  // top byte is dropped.
  return CString::Formatted(u"%02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

CString UK_CreateGUID() {
  std::array<uint8_t, 16> b{};
  size_t got = 0;
  // getrandom may return fewer bytes than asked, so the loop runs until all 16 are filled,
  // retrying on EINTR and giving an empty string on any other failure or a zero return.
  while (got < b.size()) {
    const ssize_t n = getrandom(b.data() + got, b.size() - got, 0);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return CString();
    }
    got += static_cast<size_t>(n);
  }
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // The first eight bytes are grouped big-endian into the 8-4-4 fields, so the printed digits
  // follow byte order.
  const uint32_t data1 = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  const unsigned data2 = (unsigned{b[4]} << 8) | b[5];
  const unsigned data3 = (unsigned{b[6]} << 8) | b[7];
  return CString::Formatted(u"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", data1, data2, data3, b[8], b[9],
                            b[10], b[11], b[12], b[13], b[14], b[15]);
}

// Only compares the code unit with 200: 199 gives 0, while 200 and every higher unit give 1.
int UK_IsChinese(wchar_t ch) { return static_cast<uint32_t>(ch) >= 200 ? 1 : 0; }
