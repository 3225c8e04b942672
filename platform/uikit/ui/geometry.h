// Rectangles, sizes and points in window pixels, as the kit's callers use them.
#pragma once

namespace ui {

struct CSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const CSize&) const = default;
};

struct CPoint {
  int x = 0;
  int y = 0;
  bool operator==(const CPoint&) const = default;
};

// Edges; right and bottom are one past the last pixel.
struct UiRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int GetWidth() const { return right - left; }
  int GetHeight() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool IsPointIn(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  // Keeps the common part; false (and an empty rectangle) when they do not meet.
  bool Intersect(const UiRect& other) {
    left = left > other.left ? left : other.left;
    top = top > other.top ? top : other.top;
    right = right < other.right ? right : other.right;
    bottom = bottom < other.bottom ? bottom : other.bottom;
    if (IsEmpty()) {
      *this = UiRect{};
      return false;
    }
    return true;
  }
  bool operator==(const UiRect&) const = default;
};

}  // namespace ui
