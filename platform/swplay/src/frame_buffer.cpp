#include "frame_buffer.h"

#include <cstring>

namespace swplay {

namespace {
// libswscale's packed-RGB converters work in blocks of up to 16 pixels and
// may store a vector register past the block.
constexpr size_t kBlockPixels = 16;
constexpr size_t kTailBytes = 64;
}  // namespace

void FrameBuffer::Resize(int width, int height) {
  const size_t rowBytes = size_t(width) * 4;
  const size_t lastRowBytes = (size_t(width) + kBlockPixels - 1) / kBlockPixels * kBlockPixels * 4;
  Reserve(rowBytes * size_t(height > 0 ? height - 1 : 0) + lastRowBytes + kTailBytes);
}

void FrameBuffer::Reserve(size_t needed) {
  if (bytes_ && capacity_ >= needed) return;
  bytes_.reset(static_cast<uint8_t*>(::operator new[](needed, kAlignment)));
  capacity_ = needed;
}

void FrameBuffer::Touch() {
  if (bytes_) std::memset(bytes_.get(), 0, capacity_);
}

}  // namespace swplay
