// A YUV 4:2:0 picture in three planes, each row starting on a 64-byte
// boundary and padded to the next, so libswscale writes it with its widest
// stores: the video thread's picture between scaling and conversion.
#pragma once

#include <cstdint>

#include "frame_buffer.h"

namespace swplay {

class PlanarPicture {
 public:
  // Planes for a width x height picture; the memory is kept when it suffices.
  void Resize(int width, int height);
  // Maps the planes' pages now (see FrameBuffer::Touch).
  void Touch() { storage_.Touch(); }
  uint8_t* const* planes() const { return planes_; }
  const int* strides() const { return strides_; }

 private:
  FrameBuffer storage_;
  uint8_t* planes_[4] = {};
  int strides_[4] = {};
};

}  // namespace swplay
