#include "frame_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A frame whose every pixel says where it came from: bytes (x, y, 0, 255).
std::vector<uint8_t> Numbered(int w, int h) {
  std::vector<uint8_t> f(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &f[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 0, p[3] = 255;
    }
  return f;
}

struct Pixel {
  int x, y;
};

Pixel At(const std::vector<uint8_t>& buf, int width, int x, int y) {
  const uint8_t* p = &buf[(size_t(y) * width + x) * 4];
  if (p[3] != 255) return {-1, -1};
  return {p[0], p[1]};
}

TEST(FrameCopy, TurnsAQuarterCounterClockwise) {
  auto src = Numbered(3, 2);  // 3 wide, 2 high
  std::vector<uint8_t> dst(src.size());
  skylet::TurnCounterClockwise(src.data(), 3, 2, dst.data());
  // The result is 2 wide and 3 high; the source's right column is its top row.
  EXPECT_EQ(At(dst, 2, 0, 0).x, 2);
  EXPECT_EQ(At(dst, 2, 0, 0).y, 0);
  EXPECT_EQ(At(dst, 2, 1, 0).x, 2);
  EXPECT_EQ(At(dst, 2, 1, 0).y, 1);
  EXPECT_EQ(At(dst, 2, 0, 2).x, 0);
  EXPECT_EQ(At(dst, 2, 0, 2).y, 0);
  EXPECT_EQ(At(dst, 2, 1, 2).x, 0);
  EXPECT_EQ(At(dst, 2, 1, 2).y, 1);
}

TEST(FrameCopy, CentresOnTheUncutControlSize) {
  // A control of 447 x 735 asks for 444 x 732 frames and shows them at +1,+1.
  const ui::UiRect control{2, 32, 449, 767};
  auto frame = Numbered(444, 732);
  skylet::BackBuffer out{nullptr, 460, 780};
  std::vector<uint8_t> bits(size_t(out.width) * out.height * 4, 0);
  out.bits = bits.data();
  ui::CPoint origin = skylet::DrawCentred(frame.data(), 444, 732, control, {0, 0, 460, 780}, out);
  EXPECT_EQ(origin, (ui::CPoint{3, 33}));
  EXPECT_EQ(At(bits, out.width, 3, 33).x, 0);
  EXPECT_EQ(At(bits, out.width, 3, 33).y, 0);
  EXPECT_EQ(At(bits, out.width, 2, 33).x, -1) << "left of the picture stays untouched";
  EXPECT_EQ(At(bits, out.width, 446, 764).x, uint8_t(443));
  EXPECT_EQ(At(bits, out.width, 447, 764).x, -1);
}

TEST(FrameCopy, ClipsToThePaintRectTheControlAndTheBuffer) {
  auto frame = Numbered(100, 100);
  struct Case {
    ui::UiRect control, paint;
    int bufW, bufH;
    int painted;  // pixels written
  } cases[] = {
      {{0, 0, 100, 100}, {0, 0, 100, 100}, 100, 100, 100 * 100},
      {{0, 0, 100, 100}, {10, 20, 30, 60}, 100, 100, 20 * 40},
      {{0, 0, 50, 50}, {0, 0, 200, 200}, 100, 100, 50 * 50},        // bigger picture than control: centred, cut
      {{0, 0, 100, 100}, {0, 0, 100, 100}, 60, 40, 60 * 40},        // buffer smaller than the window
      {{-30, -30, 70, 70}, {-30, -30, 70, 70}, 100, 100, 70 * 70},  // partly off the buffer
      {{0, 0, 100, 100}, {200, 200, 300, 300}, 100, 100, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bits(size_t(c.bufW) * c.bufH * 4, 0);
    skylet::DrawCentred(frame.data(), 100, 100, c.control, c.paint, {bits.data(), c.bufW, c.bufH});
    int painted = 0;
    for (size_t i = 3; i < bits.size(); i += 4) painted += bits[i] == 255;
    EXPECT_EQ(painted, c.painted) << c.paint.left << "," << c.paint.top;
  }
}

}  // namespace
