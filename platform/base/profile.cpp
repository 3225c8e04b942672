/*
 * Reads and edits INI-style settings text, matching section and key names without regard to case.
 * Both directions drop a leading UTF-8 BOM, split the body into lines that keep their own endings,
 * and use Find to locate the first matching section and its first matching key. Reads return the
 * value as UTF-16 with any enclosing quotes removed. Writes rebuild the text line by line,
 * changing one key line or adding lines, so untouched lines keep their bytes. ProfileWrite reads
 * and replaces the whole file while holding a lock on its folder.
 */
#include "base/profile.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "base/atomic_file.h"
#include "base/failure_log.h"
#include "base/paths.h"
#include "base/textconv.h"

namespace yc {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsSpaceOrTab(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpaceOrTab(s.back())) s.remove_suffix(1);
  return s;
}

std::u16string_view TrimBlanks(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view stored, std::u16string_view wanted) { return EqualNoCase(FromUtf8(stored), wanted); }

// One line of the file: its text without the line ending, and the ending.
struct Line {
  std::string_view text;
  std::string_view ending;
};

// The lines are views into `body` and live only as long as it. A last line without a newline gets
// an empty ending, and an empty body gives no lines: "a\r\nb" gives {"a", "\r\n"} and {"b", ""}.
std::vector<Line> SplitLines(std::string_view body) {
  std::vector<Line> lines;
  while (!body.empty()) {
    const size_t nl = body.find('\n');
    std::string_view text = nl == std::string_view::npos ? body : body.substr(0, nl);
    std::string_view ending = nl == std::string_view::npos ? std::string_view() : body.substr(nl, 1);
    // A CR ends a line only before an LF; a lone one at the end is text.
    if (nl != std::string_view::npos && !text.empty() && text.back() == '\r') {
      // This starts the ending at the CR, so the ending becomes the two bytes CR LF.
      ending = body.substr(text.size() - 1, ending.size() + 1);
      text.remove_suffix(1);
    }
    lines.push_back({text, ending});
    body.remove_prefix(text.size() + ending.size());
  }
  return lines;
}

// The section name when the line is a "[name]" header.
std::optional<std::string_view> SectionOf(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty() || text.front() != '[') return std::nullopt;
  text.remove_prefix(1);
  // The last ']' closes the name, and a header without one runs to the end of the line, so "[ Main
  // ]x" gives "Main".
  const size_t close = text.rfind(']');
  return TrimBlanks(close == std::string_view::npos ? text : text.substr(0, close));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> KeyOf(std::string_view text) {
  // A header line is never a key, even when it holds an '='.
  if (SectionOf(text)) return std::nullopt;
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  // The split is at the first '=', so a value may itself hold '=': "a = b=c" gives key "a" and
  // value "b=c".
  return KeyLine{TrimBlanks(text.substr(0, eq)), TrimBlanks(text.substr(eq + 1))};
}

// Where a section and a key sit among the lines.
struct Location {
  std::optional<size_t> section;  // header line
  size_t sectionEnd = 0;          // one past the section's last non-blank line
  std::optional<size_t> key;
};

// Only the first section with a matching name is searched, and a later section of the same name is
// ignored. sectionEnd leaves out trailing blank lines so that a new key goes in before them.
Location Find(const std::vector<Line>& lines, std::u16string_view section, std::u16string_view key) {
  Location at;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionOf(lines[i].text);
    if (!name) continue;
    if (!SameName(*name, section)) continue;
    at.section = i;
    at.sectionEnd = i + 1;
    for (size_t k = i + 1; k < lines.size() && !SectionOf(lines[k].text); ++k) {
      if (!TrimBlanks(lines[k].text).empty()) at.sectionEnd = k + 1;
      // Once the first matching key is found, the scan goes on only to move sectionEnd forward.
      if (at.key) continue;
      if (const auto kl = KeyOf(lines[k].text); kl && SameName(kl->key, key)) at.key = k;
    }
    break;
  }
  return at;
}

bool HasLineBreak(std::u16string_view s) { return s.find_first_of(u"\r\n") != std::u16string_view::npos; }

bool IsAbsolute(const std::string& file) { return !file.empty() && file.front() == '/'; }

// This leaves room for a terminating NUL in a buffer of bufferUnits units, so with bufferUnits 4
// the value "abcd" becomes "abc".
std::u16string CutToBuffer(std::u16string value, size_t bufferUnits) {
  if (bufferUnits == 0) return {};
  size_t keep = bufferUnits - 1;
  if (value.size() <= keep) return value;
  // A high surrogate whose pair would be cut off is dropped too: u"ab" plus a surrogate pair has
  // four units, and with bufferUnits 4 keep goes from 3 to 2, giving "ab".
  if (keep > 0 && value[keep - 1] >= 0xD800 && value[keep - 1] <= 0xDBFF) --keep;
  value.resize(keep);
  return value;
}

// A link to the settings file is written through, as on Windows.
std::string ResolveLink(const std::string& file) {
  struct stat st{};
  // Anything that is not a link, including a file that does not exist yet, is used as given.
  if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return file;
  char* real = realpath(file.c_str(), nullptr);
  if (!real) return file;
  std::string out(real);
  free(real);
  return out;
}

}  // namespace

std::optional<std::u16string> ProfileRead(const std::string& file, std::u16string_view section,
                                          std::u16string_view key) {
  // Only absolute names are read, and a relative one gives nullopt just like a missing key.
  if (!IsAbsolute(file)) return std::nullopt;
  std::string body;
  if (ReadWholeFile(file, body) != ReadResult::kOk) return std::nullopt;
  return ProfileReadText(body, section, key);
}

std::optional<std::u16string> ProfileReadText(std::string_view body, std::u16string_view section,
                                              std::u16string_view key) {
  std::string_view view = body;
  if (view.substr(0, kBom.size()) == kBom) view.remove_prefix(kBom.size());
  const std::vector<Line> lines = SplitLines(view);
  // The section is matched as given up to any NUL, and the key with its blanks trimmed, just as
  // KeyOf trims the file's own keys.
  const Location at = Find(lines, UntilNul(section), TrimBlanks(UntilNul(key)));
  if (!at.key) return std::nullopt;
  std::string_view value = KeyOf(lines[*at.key].text)->value;
  // Matching single or double quotes around the whole value are dropped; a lone quote or a
  // mismatched pair stays in the value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return FromUtf8(value);
}

std::u16string ProfileGetString(const std::string& file, std::u16string_view section, std::u16string_view key,
                                std::u16string_view fallback, size_t bufferUnits) {
  std::optional<std::u16string> value = ProfileRead(file, section, key);
  // A fallback that is too long is cut to the buffer the same way as a stored value.
  return CutToBuffer(value ? std::move(*value) : std::u16string(fallback), bufferUnits);
}

int ProfileGetInt(const std::string& file, std::u16string_view section, std::u16string_view key, int fallback) {
  const std::optional<std::u16string> value = ProfileRead(file, section, key);
  if (!value) return fallback;
  // This takes an optional sign and then leading digits up to the first non-digit, so "12ab" gives
  // 12 and "x" gives 0. The magnitude is capped at INT_MAX+1, so "-2147483648" gives INT_MIN and
  // any larger positive number gives INT_MAX.
  size_t i = 0;
  bool negative = false;
  if (i < value->size() && ((*value)[i] == u'-' || (*value)[i] == u'+')) negative = (*value)[i++] == u'-';
  long long n = 0;
  for (; i < value->size() && (*value)[i] >= u'0' && (*value)[i] <= u'9'; ++i) {
    n = n * 10 + ((*value)[i] - u'0');
    if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) n = -n;
  if (n > INT_MAX) n = INT_MAX;
  return static_cast<int>(n);
}

std::optional<std::string> ProfileWriteText(std::string_view body, std::u16string_view section, std::u16string_view key,
                                            std::optional<std::u16string_view> value) {
  section = UntilNul(section);
  key = TrimBlanks(UntilNul(key));
  if (value) value = UntilNul(*value);
  // A line break would split the entry, an '=' would move the key's end, and a leading '[' would
  // read back as a header, so each of these is refused.
  if (HasLineBreak(section) || HasLineBreak(key) || (value && HasLineBreak(*value)) ||
      key.find(u'=') != std::u16string_view::npos || (!key.empty() && key.front() == u'['))
    return std::nullopt;
  std::string section8, key8, value8;
  if (!Utf16ToUtf8(section, section8) || !Utf16ToUtf8(key, key8) || (value && !Utf16ToUtf8(*value, value8)))
    return std::nullopt;

  std::string_view view = body;
  const bool bom = view.substr(0, kBom.size()) == kBom;
  if (bom) view.remove_prefix(kBom.size());
  std::vector<Line> lines = SplitLines(view);
  const Location at = Find(lines, section, key);

  // New lines take the ending of the first line that has one, or CR LF when no line has an ending.
  std::string_view eol = "\r\n";
  for (const Line& l : lines)
    if (!l.ending.empty()) {
      eol = l.ending;
      break;
    }

  std::string out(bom ? kBom : std::string_view());
  auto emit = [&out](std::string_view text, std::string_view ending) {
    out += text;
    out += ending;
  };
  const std::string newKeyLine = key8 + "=" + value8;
  if (!value) {
    if (!at.key) return std::string(body);  // nothing to remove
    for (size_t i = 0; i < lines.size(); ++i)
      if (i != *at.key) emit(lines[i].text, lines[i].ending);
  } else if (at.key) {
    // The key keeps the spelling the file gave it.
    const std::string keyLine = std::string(KeyOf(lines[*at.key].text)->key) + "=" + value8;
    for (size_t i = 0; i < lines.size(); ++i)
      emit(i == *at.key ? std::string_view(keyLine) : lines[i].text, lines[i].ending);
  } else if (at.section) {
    // A new key goes after the section's last line, before any blank lines.
    for (size_t i = 0; i < lines.size(); ++i) {
      emit(lines[i].text, lines[i].ending);
      // The new key goes right after the section's last non-blank line. When that line is the
      // file's last and has no ending, one is added first so the key starts on its own line.
      if (i + 1 == at.sectionEnd) {
        if (lines[i].ending.empty()) out += eol;
        emit(newKeyLine, eol);
      }
    }
  } else {
    for (const Line& l : lines) emit(l.text, l.ending);
    // An unterminated last line gets an ending before the new section header.
    if (!lines.empty() && lines.back().ending.empty()) out += eol;
    emit("[" + section8 + "]", eol);
    emit(newKeyLine, eol);
  }
  return out;
}

bool ProfileWrite(const std::string& fileName, std::u16string_view section, std::u16string_view key,
                  std::optional<std::u16string_view> value) {
  if (!IsAbsolute(fileName)) return false;
  // The link is resolved first, so the lock is taken in the folder of the file that is actually
  // replaced.
  const std::string file = ResolveLink(fileName);
  FolderLock lock(std::string(DirOf(file)));
  if (!lock.locked()) return false;
  std::string body;
  // Only kError stops here. Any other result goes on with whatever `body` holds, so a write can
  // create the file.
  if (ReadWholeFile(file, body) == ReadResult::kError) {
    LogFailure("settings: %s cannot be read to be changed", file.c_str());
    return false;
  }
  const std::optional<std::string> out = ProfileWriteText(body, section, key, value);
  if (!out) return false;
  // Removing a key that is not there succeeds without rewriting the file.
  if ((!value && *out == body) || ReplaceFile(file, *out)) return true;
  LogFailure("settings: %s cannot be written", file.c_str());
  return false;
}

}  // namespace yc
