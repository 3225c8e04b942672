#include "base/cstring.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/textconv.h"

namespace {

// Only ASCII letters change case; every other code unit passes through unchanged.
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + 32 : c; }
char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? c - 32 : c; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

CString::CString(const char16_t* text) : s_(text ? text : u"") {}
// A null text or a length of zero or less gives an empty string.
CString::CString(const char16_t* text, int length)
    : s_(text && length > 0 ? std::u16string(text, static_cast<size_t>(length)) : std::u16string()) {}
CString::CString(const char* utf8) : s_(yc::FromUtf8(utf8 ? utf8 : "")) {}
CString::CString(const std::string& utf8) : s_(yc::FromUtf8(utf8)) {}
// A negative repeat count is treated as zero.
CString::CString(char16_t ch, int repeat) : s_(static_cast<size_t>(std::max(repeat, 0)), ch) {}

CString CString::FromUtf8(std::string_view utf8) { return CString(yc::FromUtf8(utf8)); }
std::string CString::ToUtf8() const { return yc::ToUtf8(s_); }

CString CString::Mid(int first) const { return Mid(first, GetLength()); }
// Both values are clamped into the string: "hello".Mid(3, 10) gives "lo", and Mid(-2, 3) gives
// "hel".
CString CString::Mid(int first, int count) const {
  first = Clamp(first, 0, GetLength());
  count = Clamp(count, 0, GetLength() - first);
  return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}
CString CString::Left(int count) const { return Mid(0, count); }
// "hello".Right(2) clamps 2, then takes Mid(3, 2), which is "lo".
CString CString::Right(int count) const {
  count = Clamp(count, 0, GetLength());
  return Mid(GetLength() - count, count);
}

int CString::Find(char16_t ch, int start) const {
  // A start equal to the length is rejected here, unlike the substring search below.
  if (start < 0 || start >= GetLength()) return -1;
  const auto p = s_.find(ch, static_cast<size_t>(start));
  return p == std::u16string::npos ? -1 : static_cast<int>(p);
}
int CString::Find(const CString& sub, int start) const {
  // A start equal to the length is allowed, so an empty sub at the end is found there:
  // "ab".Find(CString(), 2) gives 2.
  if (start < 0 || start > GetLength()) return -1;
  const auto p = s_.find(sub.s_, static_cast<size_t>(start));
  return p == std::u16string::npos ? -1 : static_cast<int>(p);
}
int CString::ReverseFind(char16_t ch) const {
  const auto p = s_.rfind(ch);
  return p == std::u16string::npos ? -1 : static_cast<int>(p);
}
int CString::FindOneOf(const CString& chars) const {
  const auto p = s_.find_first_of(chars.s_);
  return p == std::u16string::npos ? -1 : static_cast<int>(p);
}

int CString::Replace(char16_t oldCh, char16_t newCh) {
  int n = 0;
  for (auto& c : s_)
    if (c == oldCh) { c = newCh; ++n; }
  return n;
}
int CString::Replace(const CString& oldText, const CString& newText) {
  // An empty pattern would match at every position without advancing pos, so it is refused.
  if (oldText.IsEmpty()) return 0;
  int n = 0;
  std::u16string out;
  size_t pos = 0;
  // Matches are taken left to right without overlap: replacing "aa" with "b" in "aaa" gives "ba"
  // and returns 1.
  for (size_t hit; (hit = s_.find(oldText.s_, pos)) != std::u16string::npos; pos = hit + oldText.s_.size(), ++n)
    out.append(s_, pos, hit - pos).append(newText.s_);
  // When nothing matched, s_ is left untouched and out is discarded.
  if (n) s_ = out.append(s_, pos, std::u16string::npos);
  return n;
}
int CString::Remove(char16_t ch) {
  const auto before = s_.size();
  std::erase(s_, ch);
  return static_cast<int>(before - s_.size());
}
int CString::Insert(int index, const CString& text) {
  // An out-of-range index is clamped, so the text is prepended or appended; returns the new
  // length.
  s_.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), text.s_);
  return GetLength();
}
int CString::Insert(int index, char16_t ch) { return Insert(index, CString(ch)); }
int CString::Delete(int index, int count) {
  // An index outside the string or a count below one changes nothing; a count running past the end
  // stops at the end.
  if (index >= 0 && index < GetLength() && count > 0)
    s_.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, GetLength() - index)));
  return GetLength();
}

CString& CString::MakeLower() { std::transform(s_.begin(), s_.end(), s_.begin(), AsciiLower); return *this; }
CString& CString::MakeUpper() { std::transform(s_.begin(), s_.end(), s_.begin(), AsciiUpper); return *this; }
CString& CString::MakeReverse() { std::reverse(s_.begin(), s_.end()); return *this; }

CString& CString::TrimLeft() {
  s_.erase(s_.begin(), std::find_if_not(s_.begin(), s_.end(), IsBlank));
  return *this;
}
CString& CString::TrimRight() {
  s_.erase(std::find_if_not(s_.rbegin(), s_.rend(), IsBlank).base(), s_.end());
  return *this;
}
CString& CString::TrimLeft(const CString& targets) {
  // When every character is a target, find_first_not_of gives npos and the min turns it into the
  // whole length; an empty target set removes nothing.
  s_.erase(0, std::min(s_.find_first_not_of(targets.s_), s_.size()));
  return *this;
}
CString& CString::TrimRight(const CString& targets) {
  const auto last = s_.find_last_not_of(targets.s_);
  // npos means every character is a target, so the whole string is erased.
  s_.erase(last == std::u16string::npos ? 0 : last + 1);
  return *this;
}
CString& CString::TrimLeft(char16_t target) { return TrimLeft(CString(target)); }
CString& CString::TrimRight(char16_t target) { return TrimRight(CString(target)); }
// Both ends are trimmed of the six ASCII blanks that IsBlank accepts.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char16_t target) { return TrimRight(target).TrimLeft(target); }
CString& CString::Trim(const CString& targets) { return TrimRight(targets).TrimLeft(targets); }

CString CString::Tokenize(const CString& tokens, int& start) const {
  // start is both input and output: on return it is one past the token's end, or -1 once no token
  // remains.
  if (start < 0 || start >= GetLength()) { start = -1; return CString(); }
  const auto from = s_.find_first_not_of(tokens.s_, static_cast<size_t>(start));
  if (from == std::u16string::npos) { start = -1; return CString(); }
  auto to = s_.find_first_of(tokens.s_, from);
  if (to == std::u16string::npos) to = s_.size();
  // With tokens "," over "a,,b", start 0 yields "a" and start 2; the next call skips the second
  // comma and yields "b" with start 5; the call after returns empty with start -1.
  start = static_cast<int>(std::min(to + 1, s_.size() + 1));
  return CString(s_.substr(from, to - from));
}

int CString::Compare(const CString& other) const {
  // Orders by UTF-16 code unit and reduces the result to -1, 0 or 1.
  const int c = s_.compare(other.s_);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
int CString::CompareNoCase(const CString& other) const {
  // Copies are lowered so neither string changes; only ASCII letters are folded.
  CString a(*this), b(other);
  return a.MakeLower().Compare(b.MakeLower());
}

// --- Format -----------------------------------------------------------------

namespace {

// One parsed conversion specifier; width and precision stay -1 when absent.
struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = -1, precision = -1;
  bool narrowText = false;  // %hs / %S
  char type = 0;
};

// Example: 255 with type 'x', '#', '0' and width 8 gives digits "ff", prefix "0x", then 8-4=4
// zeros, "0x0000ff".
std::string FormatInteger(unsigned long long magnitude, bool negative, const Spec& sp) {
  int base = 10;
  if (sp.type == 'x' || sp.type == 'X') base = 16;
  else if (sp.type == 'o') base = 8;
  char buf[72];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude, base);
  std::string digits(buf, end);
  if (sp.type == 'X')
    std::transform(digits.begin(), digits.end(), digits.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  if (sp.precision >= 0) {
    // As in C, a zero precision prints no digits for the value zero.
    if (sp.precision == 0 && magnitude == 0) digits.clear();
    if (static_cast<int>(digits.size()) < sp.precision) digits.insert(0, sp.precision - digits.size(), '0');
  }
  std::string prefix;
  if (negative) prefix = "-";
  else if (sp.plus && (sp.type == 'd' || sp.type == 'i')) prefix = "+";
  else if (sp.space && (sp.type == 'd' || sp.type == 'i')) prefix = " ";
  if (sp.alt && magnitude != 0) {
    if (sp.type == 'x') prefix += "0x";
    else if (sp.type == 'X') prefix += "0X";
    else if (sp.type == 'o' && digits.front() != '0') prefix += "0";
  }
  // Zero padding goes between prefix and digits, and only when no precision and no left alignment
  // were given.
  if (sp.zero && !sp.left && sp.precision < 0 && sp.width > 0) {
    const int pad = sp.width - static_cast<int>(prefix.size() + digits.size());
    if (pad > 0) digits.insert(0, static_cast<size_t>(pad), '0');
  }
  return prefix + digits;
}

std::string FormatFloat(double v, const Spec& sp) {
  std::string body;
  const bool negative = std::signbit(v);
  const double mag = negative ? -v : v;
  // NaN and infinity skip the digit rendering; the sign is still taken from signbit below.
  if (std::isnan(v) || std::isinf(v)) {
    body = std::isnan(v) ? "nan" : "inf";
    if (std::isupper(static_cast<unsigned char>(sp.type)))
      std::transform(body.begin(), body.end(), body.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
  } else {
    const int prec = sp.precision < 0 ? 6 : sp.precision;
    char buf[512];
    std::to_chars_result r{};
    switch (sp.type) {
      case 'e': case 'E': r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::scientific, prec); break;
      // A zero precision for %g counts as one significant digit, as in C.
      case 'g': case 'G': r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::general, prec == 0 ? 1 : prec); break;
      default: r = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::fixed, prec); break;
    }
    if (r.ec != std::errc()) return "?";
    body.assign(buf, r.ptr);
    if (sp.type == 'E' || sp.type == 'G')
      std::transform(body.begin(), body.end(), body.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
    // C's %e always writes at least two exponent digits.
    if (auto e = body.find_first_of("eE"); e != std::string::npos && body.size() - e == 3)
      body.insert(e + 2, "0");
    if (sp.alt && body.find('.') == std::string::npos && (sp.type == 'f' || sp.type == 'F')) body += '.';
  }
  std::string prefix = negative ? "-" : (sp.plus ? "+" : (sp.space ? " " : ""));
  // Infinity and NaN are never zero-padded, so only spaces from Pad widen them.
  if (sp.zero && !sp.left && sp.width > 0 && std::isfinite(v)) {
    const int pad = sp.width - static_cast<int>(prefix.size() + body.size());
    if (pad > 0) body.insert(0, static_cast<size_t>(pad), '0');
  }
  return prefix + body;
}

// Width counts UTF-16 code units; a piece already as wide or wider is appended unpadded.
void Pad(std::u16string& out, std::u16string_view piece, const Spec& sp) {
  const int pad = sp.width - static_cast<int>(piece.size());
  if (pad > 0 && !sp.left) out.append(static_cast<size_t>(pad), u' ');
  out.append(piece);
  if (pad > 0 && sp.left) out.append(static_cast<size_t>(pad), u' ');
}

// Widens byte by byte, which only suits the ASCII that the number formatters produce.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

std::u16string CString::FormatArgs(std::u16string_view f, const std::vector<FormatArg>& args) {
  std::u16string out;
  size_t next = 0;
  // Each call consumes one argument in order; after the last it returns null.
  auto take = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };
  auto takeInt = [&]() -> long long {
    const FormatArg* a = take();
    if (!a) return 0;
    if (auto p = std::get_if<long long>(a)) return *p;
    if (auto p = std::get_if<unsigned long long>(a)) return static_cast<long long>(*p);
    // A non-integer argument still consumes its slot but gives zero.
    return 0;
  };

  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != u'%') { out += f[i]; continue; }
    // A lone '%' at the very end of the format is dropped.
    if (++i >= f.size()) break;
    if (f[i] == u'%') { out += u'%'; continue; }
    Spec sp;
    for (;; ++i) {
      // A format ending inside the flags stops formatting there.
      if (i >= f.size()) return out;
      const char16_t c = f[i];
      if (c == u'-') sp.left = true;
      else if (c == u'+') sp.plus = true;
      else if (c == u' ') sp.space = true;
      else if (c == u'#') sp.alt = true;
      else if (c == u'0') sp.zero = true;
      else break;
    }
    if (i < f.size() && f[i] == u'*') {
      sp.width = static_cast<int>(takeInt());
      // A negative '*' width means left alignment with its magnitude, as in C.
      if (sp.width < 0) { sp.left = true; sp.width = -sp.width; }
      ++i;
    } else {
      while (i < f.size() && f[i] >= u'0' && f[i] <= u'9') sp.width = std::max(sp.width, 0) * 10 + (f[i++] - u'0');
    }
    if (i < f.size() && f[i] == u'.') {
      ++i;
      sp.precision = 0;
      // A negative '*' precision stays negative and so acts as if no precision were given.
      if (i < f.size() && f[i] == u'*') { sp.precision = static_cast<int>(takeInt()); ++i; }
      else while (i < f.size() && f[i] >= u'0' && f[i] <= u'9') sp.precision = sp.precision * 10 + (f[i++] - u'0');
    }
    // Length modifiers only matter for text width here; numbers arrive 64-bit.
    while (i < f.size()) {
      const char16_t c = f[i];
      if (c == u'h') { sp.narrowText = true; ++i; }
      else if (c == u'l' || c == u'L' || c == u'q' || c == u'j' || c == u'z' || c == u't') ++i;
      else if (c == u'I' && f.substr(i, 3) == u"I64") i += 3;
      else if (c == u'I' && f.substr(i, 3) == u"I32") i += 3;
      else break;
    }
    if (i >= f.size()) break;
    sp.type = static_cast<char>(f[i]);
    const FormatArg* a = take();
    switch (sp.type) {
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': {
        long long sv = 0;
        unsigned long long uv = 0;
        bool isSigned = true;
        if (a) {
          if (auto p = std::get_if<long long>(a)) sv = *p;
          else if (auto p = std::get_if<unsigned long long>(a)) { uv = *p; isSigned = false; }
          else if (auto p = std::get_if<double>(a)) sv = static_cast<long long>(*p);
        }
        if (sp.type == 'd' || sp.type == 'i') {
          const bool neg = isSigned && sv < 0;
          // The magnitude is negated in unsigned arithmetic, so the smallest long long converts
          // without overflow.
          const unsigned long long mag = isSigned ? (neg ? 0ULL - static_cast<unsigned long long>(sv) : static_cast<unsigned long long>(sv)) : uv;
          Pad(out, Ascii(FormatInteger(mag, neg, sp)), sp);
        } else {
          // Unsigned conversions of a negative int print its 32-bit pattern, as
          // the original's 32-bit ints do.
          unsigned long long mag = uv;
          // For example, -1 printed with %x gives "ffffffff"; values below INT32_MIN keep their
          // full 64-bit pattern.
          if (isSigned) mag = (sv < 0 && sv >= INT32_MIN) ? static_cast<uint32_t>(sv) : static_cast<unsigned long long>(sv);
          Pad(out, Ascii(FormatInteger(mag, false, sp)), sp);
        }
        break;
      }
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
        double v = 0;
        if (a) {
          if (auto p = std::get_if<double>(a)) v = *p;
          else if (auto p = std::get_if<long long>(a)) v = static_cast<double>(*p);
          else if (auto p = std::get_if<unsigned long long>(a)) v = static_cast<double>(*p);
        }
        Pad(out, Ascii(FormatFloat(v, sp)), sp);
        break;
      }
      case 'c': case 'C': {
        char16_t ch = 0;
        if (a) {
          if (auto p = std::get_if<long long>(a)) ch = static_cast<char16_t>(*p);
          else if (auto p = std::get_if<unsigned long long>(a)) ch = static_cast<char16_t>(*p);
        }
        // Integer arguments are truncated to one UTF-16 code unit; any other argument prints a NUL
        // character.
        Pad(out, std::u16string_view(&ch, 1), sp);
        break;
      }
      case 's': case 'S': {
        std::u16string text;
        if (a) {
          if (auto p = std::get_if<std::u16string_view>(a)) text = std::u16string(*p);
          else if (auto p = std::get_if<const char16_t*>(a)) text = *p ? *p : u"(null)";
          else if (auto p = std::get_if<std::string_view>(a)) text = yc::FromUtf8(*p);
        }
        text = std::u16string(yc::UntilNul(text));
        // Precision cuts the text to that many UTF-16 code units.
        if (sp.precision >= 0 && static_cast<int>(text.size()) > sp.precision) text.resize(static_cast<size_t>(sp.precision));
        Pad(out, text, sp);
        break;
      }
      case 'p': {
        const void* p = nullptr;
        if (a) if (auto q = std::get_if<const void*>(a)) p = *q;
        Spec hex = sp;
        hex.type = 'X';
        // Shown as at least eight uppercase hex digits, so 0x1a2b becomes "00001A2B".
        hex.precision = 8;
        Pad(out, Ascii(FormatInteger(reinterpret_cast<uintptr_t>(p), false, hex)), sp);
        break;
      }
      default:
        // An unknown conversion is copied literally and its argument is put back: "%y %d" with 5
        // gives "%y 5".
        out += u'%';
        out += f[i];
        if (a) --next;
        break;
    }
  }
  return out;
}
