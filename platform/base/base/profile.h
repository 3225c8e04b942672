// Settings files in the Windows initialisation-file format ("[section]" lines,
// then "key=value" lines), read and written as the Windows profile functions
// do: sections and keys match without regard to case, CRLF and LF both end a
// line, a missing file, section or key reads as the default, and a write
// keeps every other line of the file byte for byte. Files are UTF-8.
//
// Every call reads the file afresh. Writers take turns under a flock on the
// file's folder and replace the file atomically, so a crash or a concurrent
// writer never leaves a half-written or outdated file. Relative file names
// are refused: a settings file is always named by its full path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yc {

// The value of `key`, or nullopt when the file, the section or the key is
// missing (or the file name is relative). Blanks around the value and one
// pair of enclosing quotes are dropped.
std::optional<std::u16string> ProfileRead(const std::string& file, std::u16string_view section,
                                          std::u16string_view key);

// ProfileRead over the text of a settings file held in memory.
std::optional<std::u16string> ProfileReadText(std::string_view body, std::u16string_view section,
                                              std::u16string_view key);

// The value as a Windows profile string buffer of `bufferUnits` units holds
// it: at most bufferUnits - 1 units (a surrogate pair is never split), or
// `fallback` when the key is missing.
std::u16string ProfileGetString(const std::string& file, std::u16string_view section, std::u16string_view key,
                                std::u16string_view fallback, size_t bufferUnits);

// The decimal number at the start of the value (sign allowed, clamped to the
// int range), 0 when the value holds none, `fallback` when the key is missing.
int ProfileGetInt(const std::string& file, std::u16string_view section, std::u16string_view key, int fallback);

// Sets `key` to `value`, adding the section and the key as needed, or removes
// the key's line when `value` is nullopt (the section stays). False, with the
// file unchanged, when a name or the value would not survive a read-back (a
// line break anywhere, "=" in the key, a key starting with "["), the file
// name is relative, or the file cannot be replaced.
bool ProfileWrite(const std::string& file, std::u16string_view section, std::u16string_view key,
                  std::optional<std::u16string_view> value);

// ProfileWrite over a settings file's text held in memory: the new text, or
// nullopt when a name or the value would not survive a read-back.
std::optional<std::string> ProfileWriteText(std::string_view body, std::u16string_view section, std::u16string_view key,
                                            std::optional<std::u16string_view> value);

}  // namespace yc
