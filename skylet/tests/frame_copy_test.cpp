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

}  // namespace
