/*
 * Lets layouts set the wrap width and line spacing, and paints wrapped text one row per line.
 * SplitLines wraps the text the same way the message box's height is computed, so the box and the
 * painted rows agree.
 */
#include "ro_label.h"

#include <cstdlib>

#include "message_text.h"

using DuiLib::CDuiString;

namespace {

// atoi gives 0 for text that is not a number, so such a linemaxcount splits at line feeds only.
int DecimalValue(const CDuiString& text) { return std::atoi(text.ToUtf8().c_str()); }

}  // namespace

void CRoLabelUI::SetAttribute(const CDuiString& name, const CDuiString& value) {
  if (name.CompareNoCase(u"linemaxcount") == 0) SetLineMaxCount(DecimalValue(value));
  else if (name.CompareNoCase(u"lineheight") == 0) SetLineHeight(DecimalValue(value));
  else CLabelUI::SetAttribute(name, value);
}

void CRoLabelUI::SetLineMaxCount(int count) {
  linemaxcount = count;
  Invalidate();
}

void CRoLabelUI::SetLineHeight(int height) {
  lineheight = height;
  Invalidate();
}

int CRoLabelUI::SplitLines(std::vector<CDuiString>& lines) const {
  lines.clear();
  for (std::u16string& line : ycsetup::SplitMessageLines(GetText().str(), linemaxcount)) lines.emplace_back(line);
  return static_cast<int>(lines.size());
}

void CRoLabelUI::PaintText(DuiLib::HDC hDC) {
  DWORD color = GetTextColor();
  if (color == 0) color = 0xFF000000;
  RECT area = GetPos();
  const RECT padding = GetTextPadding();
  area.left += padding.left;
  area.top += padding.top;
  area.right -= padding.right;
  area.bottom -= padding.bottom;
  std::vector<CDuiString> lines;
  // Text of one line or none is drawn in a single call with the label's own style.
  if (SplitLines(lines) < 2) {
    DuiLib::CRenderEngine::DrawText(hDC, GetManager(), area, GetText(), color, GetFont(), GetTextStyle());
    return;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    RECT row = area;
    row.top = area.top + static_cast<LONG>(i) * lineheight;
    row.bottom = row.top + lineheight;
    if (row.top >= area.bottom) break;
    UINT style = GetTextStyle() | DuiLib::DT_SINGLELINE;
    // The last row drawn ends with an ellipsis: with an area 100 tall and lineheight 22, rows
    // start at 0, 22, 44, 66 and 88, and the row at 88 is the last one drawn.
    const bool lastShown = i + 1 == lines.size() || row.top + lineheight >= area.bottom;
    if (lastShown) style |= DuiLib::DT_END_ELLIPSIS;
    DuiLib::CRenderEngine::DrawText(hDC, GetManager(), row, lines[i], color, GetFont(), style);
    if (lastShown) break;
  }
}
