// What a client's streamer draws and encodes with: the screen with its
// cached background, the panel and the encoder. A phone keeps the kit of
// its last stream, so a client that opens the phone again gets its first
// key frame without an encoder to open and megabytes of fresh memory to
// touch, which on a busy machine took the phone 50 to 150 ms. Owned by one
// streamer at a time.
#pragma once

#include <opencv2/core.hpp>

#include "phones/h264_encoder.h"
#include "phones/phone_screen.h"

namespace simphones {

struct StreamKit {
  H264Encoder encoder;
  bool encoderOpen = false;
  PhoneScreen screen;
  cv::Mat panel;
};

}  // namespace simphones
