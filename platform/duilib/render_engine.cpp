/*
 * Converts Win32 DT_* text flags to core text styles and back, and passes CRenderEngine's drawing
 * calls on to core painting on the HDC's painter. Each RECT is shifted by the HDC origin into
 * painter coordinates. Fonts come from the manager's table by id, or from the core default when no
 * manager is given. Drawing does nothing, or returns false, when the HDC or its painter is null.
 */
#include "duilib/render_engine.h"

#include "duilib/paint_manager.h"
#include "uicore/image_cache.h"
#include "uicore/qtext.h"

namespace DuiLib {

uicore::TextStyle TextStyleFromFlags(UINT style) {
  uicore::TextStyle s;
  // DT_CENTER wins when DT_RIGHT is also set, and neither flag gives left alignment. Vertical
  // alignment follows the same rule with DT_VCENTER and DT_BOTTOM.
  s.halign = (style & DT_CENTER) ? uicore::HAlign::Center : (style & DT_RIGHT) ? uicore::HAlign::Right : uicore::HAlign::Left;
  s.valign = (style & DT_VCENTER) ? uicore::VAlign::Center : (style & DT_BOTTOM) ? uicore::VAlign::Bottom : uicore::VAlign::Top;
  // Text is single-line unless DT_WORDBREAK is the only line flag. Flags 0 give single-line,
  // DT_WORDBREAK gives wrapped multi-line, and both flags set singleLine and wordBreak together.
  s.singleLine = (style & DT_SINGLELINE) != 0 || (style & DT_WORDBREAK) == 0;
  s.wordBreak = (style & DT_WORDBREAK) != 0;
  s.ellipsis = (style & DT_END_ELLIPSIS) != 0;
  return s;
}

// Reverse mapping. The round trip is not exact: flags 0 become a style with singleLine set, which
// maps back to DT_SINGLELINE.
UINT FlagsFromTextStyle(const uicore::TextStyle& s) {
  UINT f = 0;
  if (s.halign == uicore::HAlign::Center) f |= DT_CENTER;
  if (s.halign == uicore::HAlign::Right) f |= DT_RIGHT;
  if (s.valign == uicore::VAlign::Center) f |= DT_VCENTER;
  if (s.valign == uicore::VAlign::Bottom) f |= DT_BOTTOM;
  if (s.singleLine) f |= DT_SINGLELINE;
  if (s.wordBreak) f |= DT_WORDBREAK;
  if (s.ellipsis) f |= DT_END_ELLIPSIS;
  return f;
}

// For example, rc with left 110 and top 50 on a DC with origin (100, 40) becomes a rect at (10,
// 10).
static QRect Local(HDC dc, const RECT& rc) { return ToQRect(rc).translated(-dc->origin.x, -dc->origin.y); }

static QFont FontOf(CPaintManagerUI* pm, int font) {
  return pm ? pm->Fonts().Get(font) : uicore::MakeFont(uicore::DefaultFontSpec());
}

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* pm, const RECT& rc, const CDuiString& text, DWORD color,
                             int font, UINT style) {
  if (!hDC || !hDC->painter) return;
  uicore::DrawText(*hDC->painter, Local(hDC, rc), uicore::ToQ(text), FontOf(pm, font), DwordToColor(color),
                   TextStyleFromFlags(style));
}

bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI*, const RECT& rc, const CDuiString& image) {
  if (!hDC || !hDC->painter) return false;
  return uicore::DrawImage(*hDC->painter, Local(hDC, rc), uicore::ParseImageDesc(uicore::ToQ(image)),
                           uicore::SharedImages());
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) {
  if (hDC && hDC->painter) uicore::FillRect(*hDC->painter, Local(hDC, rc), DwordToColor(color));
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int size, DWORD color) {
  if (hDC && hDC->painter) uicore::DrawBorder(*hDC->painter, Local(hDC, rc), size, {}, DwordToColor(color));
}

SIZE CRenderEngine::GetTextSize(CPaintManagerUI* pm, const CDuiString& text, int font, UINT style) {
  // The third argument is true exactly when DT_WORDBREAK is absent, which is the same test
  // TextStyleFromFlags uses for singleLine.
  QSize s = uicore::MeasureText(uicore::ToQ(text), FontOf(pm, font), (style & DT_WORDBREAK) == 0);
  return SIZE{s.width(), s.height()};
}

}  // namespace DuiLib
