/*
 * Wraps message text by width units and turns a line count into a box height.
 */
#include "message_text.h"

#include <algorithm>

namespace ycsetup {

std::vector<std::u16string> SplitMessageLines(std::u16string_view text, int maxWidth) {
  std::vector<std::u16string> lines;
  std::u16string line;
  int width = 0;
  for (char16_t c : text) {
    if (c == u'\n') {
      lines.push_back(std::move(line));
      line.clear();
      width = 0;
      continue;
    }
    const int charWidth = c >= 200 ? 2 : 1;
    // A wide character needs two free units and a narrow one needs one: at width 31 of 32, a
    // narrow one fits and a wide one starts a new line.
    const bool fits = maxWidth <= 0 || (charWidth == 2 ? maxWidth >= width + 2 : width < maxWidth);
    if (!fits && !line.empty()) {
      lines.push_back(std::move(line));
      line.clear();
      width = 0;
    }
    line += c;
    width += charWidth;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

int MessageBoxHeight(int lines, int limit) {
  constexpr int kAroundText = 100;
  // A limit of 600 allows (600-100)/22 = 22 lines, so the box is 584 tall.
  if (limit > 0) lines = std::min(lines, std::max(1, (limit - kAroundText) / kMessageLineHeight));
  return lines * kMessageLineHeight + kAroundText;
}

}  // namespace ycsetup
