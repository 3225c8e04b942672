#include "frame_copy.h"

#include <algorithm>
#include <cstring>

namespace skylet {

void TurnCounterClockwise(const uint8_t* src, int fw, int fh, uint8_t* dst) {
  for (int i = 0; i < fh; ++i) {
    const uint8_t* row = src + size_t(i) * fw * 4;
    for (int j = 0; j < fw; ++j) std::memcpy(dst + (size_t(fw - 1 - j) * fh + i) * 4, row + size_t(j) * 4, 4);
  }
}

ui::CPoint DrawCentred(const uint8_t* picture, int fw, int fh, const ui::UiRect& control,
                       const ui::UiRect& paint, const BackBuffer& out) {
  // Centred on the control's own size, not the size cut for the decoder, so
  // a control of 447 x 735 shows its 444 x 732 picture one pixel in.
  ui::CPoint origin{control.left + (control.GetWidth() - fw) / 2, control.top + (control.GetHeight() - fh) / 2};
  if (!picture || !out.bits || fw <= 0 || fh <= 0) return origin;
  const int x0 = std::max({paint.left, origin.x, control.left, 0});
  const int y0 = std::max({paint.top, origin.y, control.top, 0});
  const int x1 = std::min({paint.right, origin.x + fw, control.right, out.width});
  const int y1 = std::min({paint.bottom, origin.y + fh, control.bottom, out.height});
  if (x1 <= x0 || y1 <= y0) return origin;
  const size_t rowBytes = size_t(x1 - x0) * 4;
  for (int y = y0; y < y1; ++y) {
    uint8_t* dst = out.bits + (size_t(y) * out.width + x0) * 4;
    const uint8_t* src = picture + (size_t(y - origin.y) * fw + (x0 - origin.x)) * 4;
    std::memcpy(dst, src, rowBytes);
  }
  return origin;
}

}  // namespace skylet
