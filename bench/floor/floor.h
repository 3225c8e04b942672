// The in-process floor of the phone-to-screen path at one level: the same
// drawing, encoding, bare libavcodec decoding and libswscale scaling, one
// after the other on one thread, no sockets, no threads handing over. Frames
// come at the level's rate, as a phone's do, so that the floor's caches are
// as cold between frames as the real path's.
#pragma once

#include <cstddef>

namespace viewerbench {

struct Floor {
  double medianMs = 0;       // capture to scaled picture
  double p95Ms = 0;          // the same, 95th percentile: the machine's own jitter
  double decodeScaleMs = 0;  // bare decode + scale of one frame (median)
  size_t frames = 0;         // frames whose capture time came through
};

Floor MeasureFloor(int width, int height, int fps, int bitrateKbps, int shownWidth, int shownHeight,
                   int frames = 60);

}  // namespace viewerbench
