// The four video levels the viewer offers the phones, best first.
#pragma once

#include <swplay/video_level.h>

namespace skylet {

constexpr int kVideoLevelCount = 4;

// Level 0 value by value; levels 1 to 3 are copies of it with the values
// that differ changed.
void InitVideoLevels(VideoLevel (&levels)[kVideoLevelCount]);

}  // namespace skylet
