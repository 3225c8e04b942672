#include "base/textconv.h"

namespace yc {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A Unicode scalar value: in range and not a surrogate.
bool IsScalarValue(char32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

// Decodes one code point at s[i]; returns false for a malformed sequence
// (overlong forms, surrogates and values above U+10FFFF included).
bool DecodeUtf8(std::string_view s, size_t& i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra;
  char32_t min;
  if (b0 < 0x80) { cp = b0; ++i; return true; }
  if ((b0 & 0xE0) == 0xC0) { cp = b0 & 0x1F; extra = 1; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { cp = b0 & 0x0F; extra = 2; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { cp = b0 & 0x07; extra = 3; min = 0x10000; }
  else { ++i; return false; }
  size_t j = i + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    if (j >= s.size()) { i = j; return false; }
    const auto b = static_cast<unsigned char>(s[j]);
    if ((b & 0xC0) != 0x80) { i = j; return false; }
    cp = (cp << 6) | (b & 0x3F);
  }
  i = j;
  return cp >= min && IsScalarValue(cp);
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one code point from UTF-16 at s[i]; false for a lone surrogate.
bool DecodeUtf16(std::u16string_view s, size_t& i, char32_t& cp) {
  const char16_t u = s[i++];
  if (u < 0xD800 || u > 0xDFFF) { cp = u; return true; }
  if (u <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i++] - 0xDC00);
    return true;
  }
  return false;
}

// Copies the run of ASCII units that starts at in[i] in one pass, as most
// text is ASCII, and moves i past it.
template <typename In, typename Out>
void CopyAsciiRun(const In& in, size_t& i, Out& out) {
  size_t end = i;
  while (end < in.size() && static_cast<char32_t>(in[end]) < 0x80) ++end;
  if (end == i) return;
  size_t at = out.size();
  out.resize(at + (end - i));
  for (; i < end; ++i, ++at) out[at] = static_cast<typename Out::value_type>(in[i]);
}

}  // namespace

bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
  out.clear();
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    CopyAsciiRun(in, i, out);
    if (i == in.size()) break;
    char32_t cp;
    if (!DecodeUtf8(in, i, cp)) { out.clear(); return false; }
    AppendUtf16(out, cp);
  }
  return true;
}

bool Utf16ToUtf8(std::u16string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size() * 3);
  for (size_t i = 0; i < in.size();) {
    CopyAsciiRun(in, i, out);
    if (i == in.size()) break;
    char32_t cp;
    if (!DecodeUtf16(in, i, cp)) { out.clear(); return false; }
    AppendUtf8(out, cp);
  }
  return true;
}

bool Utf16ToWide(std::u16string_view in, std::wstring& out) {
  out.clear();
  for (size_t i = 0; i < in.size();) {
    char32_t cp;
    if (!DecodeUtf16(in, i, cp)) { out.clear(); return false; }
    out.push_back(static_cast<wchar_t>(cp));
  }
  return true;
}

bool WideToUtf16(std::wstring_view in, std::u16string& out) {
  out.clear();
  for (wchar_t w : in) {
    const auto cp = static_cast<char32_t>(w);
    if (!IsScalarValue(cp)) { out.clear(); return false; }
    AppendUtf16(out, cp);
  }
  return true;
}

std::u16string FromUtf8(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    CopyAsciiRun(in, i, out);
    if (i == in.size()) break;
    char32_t cp;
    AppendUtf16(out, DecodeUtf8(in, i, cp) ? cp : kReplacement);
  }
  return out;
}

std::string ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size() * 3);
  for (size_t i = 0; i < in.size();) {
    CopyAsciiRun(in, i, out);
    if (i == in.size()) break;
    char32_t cp;
    AppendUtf8(out, DecodeUtf16(in, i, cp) ? cp : kReplacement);
  }
  return out;
}

std::u16string FromWide(std::wstring_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (wchar_t w : in) {
    const auto cp = static_cast<char32_t>(w);
    AppendUtf16(out, IsScalarValue(cp) ? cp : kReplacement);
  }
  return out;
}

std::wstring ToWide(std::u16string_view in) {
  std::wstring out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size();) {
    char32_t cp;
    out.push_back(static_cast<wchar_t>(DecodeUtf16(in, i, cp) ? cp : kReplacement));
  }
  return out;
}

char16_t FoldCase(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  return c;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

std::string_view UntilNul(std::string_view s) { return s.substr(0, s.find('\0')); }
std::u16string_view UntilNul(std::u16string_view s) { return s.substr(0, s.find(u'\0')); }
std::wstring_view UntilNul(std::wstring_view s) { return s.substr(0, s.find(L'\0')); }

}  // namespace yc
