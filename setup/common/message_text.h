// How the setup programs' message box lays out its text: lines of at most a
// number of width units (a character from code 200 up counts two), and a box
// that grows with them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ycsetup {

inline constexpr int kMessageLineHeight = 22;

// Splits at line feeds and wherever the next character would pass
// `maxWidth` units; `maxWidth` <= 0 splits at line feeds only. A trailing
// empty line is dropped.
std::vector<std::u16string> SplitMessageLines(std::u16string_view text, int maxWidth);

// The message box's height for that many lines, no taller than `limit`
// (the screen's height) when that is above 0: whole lines, at least one.
int MessageBoxHeight(int lines, int limit = 0);

}  // namespace ycsetup
