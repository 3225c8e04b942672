/*
 * Converts text between UTF-8, UTF-16 and wchar_t strings. Strict forms fail and return an empty
 * result on any malformed input; lenient forms put U+FFFD in place of each malformed sequence or
 * unit. Conversions from UTF-8 or UTF-16 decode one code point at a time through DecodeUtf8 or
 * DecodeUtf16 and write through AppendUtf8 or AppendUtf16, while wide input is checked unit by
 * unit with IsScalarValue. The UTF-8/UTF-16 paths first copy each run of ASCII units in bulk,
 * using SSE2 where it is available. Utf8CompletePrefix and AppendFromUtf8 let a stream be
 * converted piece by piece.
 */
#include "base/textconv.h"

#include "base/large_buffer.h"

#include <algorithm>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace yc {
namespace {

// Takes the place of each malformed sequence or unit in the lenient forms.
constexpr char32_t kReplacement = 0xFFFD;

// A Unicode scalar value: in range and not a surrogate.
bool IsScalarValue(char32_t cp) { return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF); }

// Decodes one code point at s[i]; returns false for a malformed sequence
// (overlong forms, surrogates and values above U+10FFFF included).
bool DecodeUtf8(std::string_view s, size_t& i, char32_t& cp) {
  // The lead byte sets how many continuation bytes follow and the smallest value that length may
  // encode. Anything below that is an overlong form: C0 AF decodes to 0x2F, which is below 0x80,
  // so it fails after consuming both bytes.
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
    // On a missing or non-continuation byte, i stops at that byte instead of past it. The lenient
    // callers then emit one replacement and read the byte again as the start of the next
    // character.
    if (j >= s.size()) { i = j; return false; }
    const auto b = static_cast<unsigned char>(s[j]);
    if ((b & 0xC0) != 0x80) { i = j; return false; }
    cp = (cp << 6) | (b & 0x3F);
  }
  i = j;
  return cp >= min && IsScalarValue(cp);
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  // Above U+FFFF the value is split into a surrogate pair. For U+1F600, subtracting 0x10000 leaves
  // 0xF600, which gives a high half of 0xD800+0x3D and a low half of 0xDC00+0x200.
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Writes one to four bytes and returns the position after them, so the caller must leave four
// bytes of room. Callers pass only decoded values or the replacement, all at most U+10FFFF.
char* AppendUtf8(char* out, char32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Builds the bytes on the stack and appends them in a single call.
  char bytes[4];
  out.append(bytes, static_cast<size_t>(AppendUtf8(bytes, cp) - bytes));
}

// Decodes one code point from UTF-16 at s[i]; false for a lone surrogate.
bool DecodeUtf16(std::u16string_view s, size_t& i, char32_t& cp) {
  // i always moves past the unit it reads, and also past the low half when a pair forms. A lone
  // half of either kind consumes only itself.
  const char16_t u = s[i++];
  if (u < 0xD800 || u > 0xDFFF) { cp = u; return true; }
  if (u <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i++] - 0xDC00);
    return true;
  }
  return false;
}

#if defined(__SSE2__)
// True when no bit of `mask` is set in `v` (what SSE4.1 tests in one instruction).
inline bool NoBitsSet(__m128i v, __m128i mask) {
  // Masks v, compares each of the sixteen bytes with zero, and accepts only when every byte
  // matched.
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, mask), _mm_setzero_si128())) == 0xFFFF;
}
#endif

// Length of the ASCII run at the start of p[0..n), eight or sixteen units at
// a time where SSE2 is there (always on x86-64).
size_t AsciiRun(const char16_t* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // Any unit of 0x80 or above has a bit inside this mask. A block of eight is skipped only when
  // all its units are clear; the scalar loop continues from the first block that is not.
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF) break;
  }
#endif
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

size_t AsciiRun(const char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // A byte's top bit is set exactly when the byte is 0x80 or above, so a nonzero movemask means
  // the block holds a non-ASCII byte.
  for (; i + 16 <= n; i += 16)
    if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))) != 0) break;
#endif
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

// Copies n ASCII units, narrowing or widening them.
void CopyAscii(const char16_t* in, size_t n, char* out) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
    // Every unit is below 0x80, so the saturating pack keeps each one unchanged.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
  }
#endif
  for (; i < n; ++i) out[i] = static_cast<char>(in[i]);
}

void CopyAscii(const char* in, size_t n, char16_t* out) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    // Interleaving with zero bytes widens each byte to a 16-bit unit, the low eight bytes first
    // and then the high eight.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
  }
#endif
  for (; i < n; ++i) out[i] = static_cast<char16_t>(in[i]);
}

// Copies the run of ASCII units that starts at in[i] in one pass, as most
// text is ASCII, and moves i past it. The units go through a small buffer
// and are appended, which costs less than growing the string and filling it.
template <typename In, typename Out>
void CopyAsciiRun(const In& in, size_t& i, Out& out) {
  size_t run = AsciiRun(in.data() + i, in.size() - i);
  typename Out::value_type buffer[1024];
  // A run longer than the buffer is copied in pieces; 2500 units are appended as 1024, 1024 and
  // 452.
  while (run) {
    const size_t n = std::min(run, std::size(buffer));
    CopyAscii(in.data() + i, n, buffer);
    out.append(buffer, n);
    i += n;
    run -= n;
  }
}

}  // namespace

bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
  out.clear();
  // A UTF-16 result never has more units than the UTF-8 input has bytes, so this reservation
  // covers any valid input.
  out.reserve(in.size());
  PreferLargePages(out.data(), out.capacity() * sizeof(out[0]));
  for (size_t i = 0; i < in.size();) {
    CopyAsciiRun(in, i, out);
    if (i == in.size()) break;
    char32_t cp;
    // The first malformed sequence discards everything converted so far.
    if (!DecodeUtf8(in, i, cp)) { out.clear(); return false; }
    AppendUtf16(out, cp);
  }
  return true;
}

bool Utf16ToUtf8(std::u16string_view in, std::string& out) {
  out.clear();
  // One UTF-16 unit yields at most three bytes, and a pair of units at most four, so three bytes
  // per unit is enough.
  out.reserve(in.size() * 3);
  PreferLargePages(out.data(), out.capacity() * sizeof(out[0]));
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
    // Each code point becomes a single wchar_t, including those that came from a surrogate pair.
    out.push_back(static_cast<wchar_t>(cp));
  }
  return true;
}

bool WideToUtf16(std::wstring_view in, std::u16string& out) {
  out.clear();
  for (wchar_t w : in) {
    const auto cp = static_cast<char32_t>(w);
    // Surrogate values and values above U+10FFFF fail the whole conversion.
    if (!IsScalarValue(cp)) { out.clear(); return false; }
    AppendUtf16(out, cp);
  }
  return true;
}

std::u16string FromUtf8(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  PreferLargePages(out.data(), out.capacity() * sizeof(out[0]));
  AppendFromUtf8(in, out);
  return out;
}

// Appends without clearing out, which lets pieces of a stream accumulate. Each failed decode adds
// one U+FFFD, and a cut-short sequence adds one replacement before its next byte is read again.
void AppendFromUtf8(std::string_view in, std::u16string& out) {
  for (size_t i = 0; i < in.size();) {
    CopyAsciiRun(in, i, out);
    if (i == in.size()) break;
    char32_t cp;
    AppendUtf16(out, DecodeUtf8(in, i, cp) ? cp : kReplacement);
  }
}

// Returns the length of the longest prefix that does not end inside a character, so the rest can
// wait for more bytes. For "ab" followed by E4 BA, one byte back is a continuation byte, and two
// bytes back is the lead of a three-byte character with only two bytes present, so the result is
// 2.
size_t Utf8CompletePrefix(std::string_view in) {
  // Only the last lead byte can begin a character that is cut short, and a
  // character is at most four bytes long.
  for (size_t back = 1; back <= 4 && back <= in.size(); ++back) {
    const auto b = static_cast<unsigned char>(in[in.size() - back]);
    if ((b & 0xC0) == 0x80) continue;
    // A stray or invalid lead byte gets length 1 and so counts as complete.
    const size_t length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    return length > back ? in.size() - back : in.size();
  }
  // Four continuation bytes in a row cannot finish any character, so all of them are passed on and
  // decoded as replacements.
  return in.size();
}

std::string ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size() * 3);
  PreferLargePages(out.data(), out.capacity() * sizeof(out[0]));
  for (size_t i = 0; i < in.size();) {
    CopyAsciiRun(in, i, out);
    if (i == in.size()) break;
    char32_t cp;
    AppendUtf8(out, DecodeUtf16(in, i, cp) ? cp : kReplacement);
  }
  return out;
}

// Writes UTF-8 into the caller's buffer up to the first NUL or the end, with no terminator. It
// returns the number of bytes written and sets unitsRead to the units consumed, which is the NUL's
// index when a NUL stops it. The buffer needs three bytes for each unit read.
size_t ToUtf8UntilNul(std::u16string_view in, char* out, size_t& unitsRead) {
  char* const start = out;
  const char16_t* p = in.data();
  const char16_t* const end = p + in.size();
  while (p < end) {
#if defined(__SSE2__)
    // Checks and narrows sixteen ASCII units other than NUL in one go.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    // A block is taken only when none of its sixteen units is non-ASCII or NUL. Otherwise the
    // scalar loop below finds the unit that stopped it.
    for (; end - p >= 16; p += 16, out += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
      const __m128i nul = _mm_or_si128(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
      if (!NoBitsSet(_mm_or_si128(a, b), high) || _mm_movemask_epi8(nul) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
    }
#endif
    for (; p < end && *p < 0x80 && *p != 0; ++p) *out++ = static_cast<char>(*p);
    if (p == end || *p == 0) break;
    size_t i = static_cast<size_t>(p - in.data());
    char32_t cp;
    // A lone surrogate is written as U+FFFD and conversion continues.
    if (!DecodeUtf16(in, i, cp)) cp = kReplacement;
    out = AppendUtf8(out, cp);
    p = in.data() + i;
  }
  unitsRead = static_cast<size_t>(p - in.data());
  return static_cast<size_t>(out - start);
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
  // Folds only ASCII A–Z and the capitals from 0xC0 to 0xDE, skipping 0xD7, by adding 32. Every
  // other unit compares as itself.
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
std::u16string_view UntilNul(std::u16string_view s) {
  size_t i = 0;
#if defined(__SSE2__)
  // A nonzero movemask means some unit in the block of eight is NUL; the scalar loop then finds
  // which one.
  for (; i + 8 <= s.size(); i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128())) != 0) break;
  }
#endif
  while (i < s.size() && s[i] != u'\0') ++i;
  return s.substr(0, i);
}
std::wstring_view UntilNul(std::wstring_view s) { return s.substr(0, s.find(L'\0')); }

}  // namespace yc
