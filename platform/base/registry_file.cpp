/*
 * Converts a registry store, which is a list of keys each holding named string or number values,
 * to and from a line-based text. FormatStore writes a header line, then each key followed by its
 * values, then a closing line. Quote escapes backslashes, quotes, control characters and lone
 * surrogates, and writes all other text as UTF-8. ParseStore reads the text back with LineReader,
 * which consumes one line from left to right, and it rejects the whole text on any malformed line,
 * duplicate key or duplicate value name, compared without regard to case.
 */
#include "registry_file.h"

#include <cstdint>

#include "base/textconv.h"

namespace yc::registry {
namespace {

constexpr std::string_view kHeader = "yaochuan registry 1";
constexpr std::string_view kEnd = "end";
constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendEscapedUnit(std::string& out, char16_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

std::string Quote(std::u16string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u == u'\\' || u == u'"') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u < 0x20 || u == 0x7F) {
      AppendEscapedUnit(out, u);
    } else if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out += ToUtf8(text.substr(i, 2));
      ++i;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      AppendEscapedUnit(out, u);
    } else {
      out += ToUtf8(text.substr(i, 1));
    }
  }
  return out + "\"";
}

// Reads the pieces of one line from left to right.
class LineReader {
 public:
  explicit LineReader(std::string_view line) : rest_(line) {}

  // `word` is consumed only when the rest starts with it; otherwise the reader does not move.
  bool Word(std::string_view word) {
    if (rest_.substr(0, word.size()) != word) return false;
    rest_.remove_prefix(word.size());
    return true;
  }

  bool Quoted(std::u16string& out) {
    out.clear();
    if (!Word("\"")) return false;
    std::string run;  // raw UTF-8 since the last escape
    // Plain bytes are decoded in runs so that multi-byte UTF-8 characters stay whole. Each escape
    // first flushes the run and then appends its unit, which keeps the units in order.
    auto flush = [&] {
      std::u16string units;
      if (!Utf8ToUtf16(run, units)) return false;
      out += units;
      run.clear();
      return true;
    };
    while (!rest_.empty()) {
      const char c = rest_.front();
      rest_.remove_prefix(1);
      if (c == '"') return flush();
      // Quote never writes a raw control character, so one here makes the line invalid.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
      if (c != '\\') {
        run += c;
        continue;
      }
      if (rest_.empty()) return false;
      const char e = rest_.front();
      rest_.remove_prefix(1);
      if (e == '\\' || e == '"') {
        run += e;
      } else if (e == 'u' && rest_.size() >= 4) {
        char16_t unit = 0;
        for (int k = 0; k < 4; ++k) {
          const char h = rest_[static_cast<size_t>(k)];
          // Only the uppercase hex digits that AppendEscapedUnit writes are accepted.
          const int v = h >= '0' && h <= '9' ? h - '0' : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
          if (v < 0) return false;
          unit = static_cast<char16_t>(unit << 4 | v);
        }
        rest_.remove_prefix(4);
        if (!flush()) return false;
        out += unit;
      } else {
        return false;
      }
    }
    // The line ended without a closing quote.
    return false;
  }

  bool Number(uint32_t& out) {
    size_t n = 0;
    uint64_t v = 0;
    while (n < rest_.size() && rest_[n] >= '0' && rest_[n] <= '9' && n < 10) v = v * 10 + static_cast<uint64_t>(rest_[n++] - '0');
    if (n == 0 || v > UINT32_MAX || (n > 1 && rest_[0] == '0')) return false;
    rest_.remove_prefix(n);
    out = static_cast<uint32_t>(v);
    return true;
  }

  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

bool ParseValueLine(std::string_view line, StoredValue& out) {
  LineReader r(line);
  if (r.Word("sz ")) {
    out.value.type = kRegSz;
    return r.Quoted(out.name) && r.Word(" ") && r.Quoted(out.value.text) && r.AtEnd();
  }
  if (r.Word("dword ")) {
    out.value.type = kRegDword;
    return r.Quoted(out.name) && r.Word(" ") && r.Number(out.value.number) && r.AtEnd();
  }
  return false;
}

bool ParseLines(std::string_view text, Store& out) {
  // FormatStore always ends the text with a newline. Removing it means the split gives no empty
  // last line.
  if (text.empty() || text.back() != '\n') return false;
  text.remove_suffix(1);
  std::vector<std::string_view> lines;
  for (size_t start = 0;;) {
    const size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  // The header must come first and "end" last, so a file cut short anywhere is refused.
  if (lines.size() < 2 || lines.front() != kHeader || lines.back() != kEnd) return false;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    LineReader r(lines[i]);
    if (r.Word("key ")) {
      StoredKey key;
      if (!r.Quoted(key.path) || !r.AtEnd() || key.path.empty()) return false;
      for (const StoredKey& k : out)
        if (EqualNoCase(k.path, key.path)) return false;
      out.push_back(std::move(key));
      continue;
    }
    StoredValue value;
    // A value line that comes before any key line is refused.
    if (out.empty() || !ParseValueLine(lines[i], value)) return false;
    for (const StoredValue& v : out.back().values)
      if (EqualNoCase(v.name, value.name)) return false;
    out.back().values.push_back(std::move(value));
  }
  return true;
}

}  // namespace

std::string FormatStore(const Store& store) {
  std::string text = std::string(kHeader) + "\n";
  for (const StoredKey& key : store) {
    text += "key " + Quote(key.path) + "\n";
    for (const StoredValue& v : key.values) {
      if (v.value.type == kRegDword) text += "dword " + Quote(v.name) + " " + std::to_string(v.value.number) + "\n";
      else text += "sz " + Quote(v.name) + " " + Quote(v.value.text) + "\n";
    }
  }
  return text + std::string(kEnd) + "\n";
}

bool ParseStore(std::string_view text, Store& out) {
  out.clear();
  if (ParseLines(text, out)) return true;
  out.clear();
  return false;
}

}  // namespace yc::registry
