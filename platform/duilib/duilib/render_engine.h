// Drawing calls for controls that paint themselves, in window coordinates.
#pragma once

#include "duilib/control.h"

namespace DuiLib {

class CRenderEngine {
 public:
  static void DrawText(HDC hDC, CPaintManagerUI* pManager, const RECT& rc, const CDuiString& text, DWORD color,
                       int font, UINT style);
  // An image descriptor ("file='…' source='…'") or a path, into rc.
  static bool DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rc, const CDuiString& image);
  static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
  static void DrawRect(HDC hDC, const RECT& rc, int size, DWORD color);
  static SIZE GetTextSize(CPaintManagerUI* pManager, const CDuiString& text, int font, UINT style);
};

uicore::TextStyle TextStyleFromFlags(UINT style);
UINT FlagsFromTextStyle(const uicore::TextStyle& style);

}  // namespace DuiLib
