// Conversions between the suite's text forms: UTF-16 (CString, char16_t),
// UTF-8 (std::string, the "ANSI" code page on Linux) and std::wstring (UTF-32).
#pragma once

#include <string>
#include <string_view>

namespace yc {

// Strict conversions: false on malformed input (invalid UTF-8, lone
// surrogates); the output then holds nothing. Used wherever text becomes a
// path, SQL or JSON and must not be silently altered.
bool Utf8ToUtf16(std::string_view in, std::u16string& out);
bool Utf16ToUtf8(std::u16string_view in, std::string& out);
bool Utf16ToWide(std::u16string_view in, std::wstring& out);
bool WideToUtf16(std::wstring_view in, std::u16string& out);

// Lenient conversions for display: malformed units become U+FFFD.
std::u16string FromUtf8(std::string_view in);
// FromUtf8 piece by piece: the pieces converted one after the other give
// what the whole gives, provided each ends where Utf8CompletePrefix says
// (the rest waits for the next piece; the last piece goes whole).
void AppendFromUtf8(std::string_view in, std::u16string& out);
// The length of `in` without a character cut short at its end.
size_t Utf8CompletePrefix(std::string_view in);
std::string ToUtf8(std::u16string_view in);
// The same up to the first NUL, in one pass, into `out`, which has room for
// three bytes a unit; returns the bytes written and sets `unitsRead` to the
// units before the NUL (all of them without one). Hashing and encoding
// convert piece by piece with it.
size_t ToUtf8UntilNul(std::u16string_view in, char* out, size_t& unitsRead);
std::u16string FromWide(std::wstring_view in);
std::wstring ToWide(std::u16string_view in);

// Names (settings sections and keys, registry keys and values) match
// without regard to case as Windows matches them; the folding covers ASCII
// and Latin-1 letters, as the suite's names are.
char16_t FoldCase(char16_t c);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);

// The text up to the first NUL unit, as the Windows-style APIs read it.
std::string_view UntilNul(std::string_view s);
std::u16string_view UntilNul(std::u16string_view s);
std::wstring_view UntilNul(std::wstring_view s);

}  // namespace yc
