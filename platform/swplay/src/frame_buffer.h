// A BGRA picture as the display hands it out (rows of width pixels, no
// padding), allocated the way libswscale writes: its converters store whole
// blocks of pixels with wide vector stores, so the start is aligned for them
// and the last row has room for a block beyond the picture's width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace swplay {

class FrameBuffer {
 public:
  // Room for a width x height picture; the memory is kept when it suffices.
  void Resize(int width, int height);
  // Room for `bytes`, aligned as above; the memory is kept when it suffices.
  void Reserve(size_t bytes);
  // Writes every byte once, so that the pages are mapped now rather than
  // by the first picture written into them.
  void Touch();
  uint8_t* data() { return bytes_.get(); }
  bool empty() const { return !bytes_; }
  void swap(FrameBuffer& other) noexcept {
    bytes_.swap(other.bytes_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  static constexpr std::align_val_t kAlignment{64};
  struct Free {
    void operator()(uint8_t* bytes) const { ::operator delete[](bytes, kAlignment); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
  size_t capacity_ = 0;
};

}  // namespace swplay
