// Windows-width integer types, geometry records and handle types, so code
// written against the original's types keeps their sizes and meaning.
#pragma once

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using BOOL = int;
using COLORREF = uint32_t;  // 0x00BBGGRR
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return r | (static_cast<DWORD>(g) << 8) | (static_cast<DWORD>(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Handles are distinct opaque types so that a window can never be passed
// where a menu or a registry key is expected.
#define YC_DECLARE_HANDLE(name) \
  struct name##__ {};           \
  using name = name##__*
YC_DECLARE_HANDLE(HWND);
YC_DECLARE_HANDLE(HMENU);
YC_DECLARE_HANDLE(HKEY);
YC_DECLARE_HANDLE(HINSTANCE);
#undef YC_DECLARE_HANDLE

struct tagPOINT {
  LONG x = 0;
  LONG y = 0;
};
struct tagSIZE {
  LONG cx = 0;
  LONG cy = 0;
};
struct tagRECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};
using POINT = tagPOINT;
using SIZE = tagSIZE;
using RECT = tagRECT;

class CPoint : public tagPOINT {
 public:
  CPoint() = default;
  CPoint(LONG x0, LONG y0) { x = x0; y = y0; }
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CRect : public tagRECT {
 public:
  CRect() = default;
  CRect(LONG l, LONG t, LONG r, LONG b) { left = l; top = t; right = r; bottom = b; }
  CRect(const tagRECT& r) : tagRECT(r) {}  // NOLINT
  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool PtInRect(const tagPOINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  void OffsetRect(LONG dx, LONG dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void SetRect(LONG l, LONG t, LONG r, LONG b) { left = l; top = t; right = r; bottom = b; }
  bool operator==(const CRect& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
};

// The two registry roots the suite uses; the values are the Windows ones.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))
