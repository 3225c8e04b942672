#include "planar_picture.h"

#include <cstddef>

namespace swplay {

namespace {
constexpr int kRowAlignment = 64;
int Aligned(int bytes) { return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment; }
}  // namespace

void PlanarPicture::Resize(int width, int height) {
  const int chromaHeight = (height + 1) / 2;
  strides_[0] = Aligned(width);
  strides_[1] = strides_[2] = Aligned((width + 1) / 2);
  const size_t luma = size_t(strides_[0]) * size_t(height);
  const size_t chroma = size_t(strides_[1]) * size_t(chromaHeight);
  storage_.Reserve(luma + 2 * chroma + kRowAlignment);
  planes_[0] = storage_.data();
  planes_[1] = planes_[0] + luma;
  planes_[2] = planes_[1] + chroma;
}

}  // namespace swplay
