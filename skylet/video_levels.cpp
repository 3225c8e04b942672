/*
 * Each lower level starts as a copy of level 0, so encoder type 2 and quality bounds 50..100 hold
 * for all four.
 */
#include "video_levels.h"

namespace skylet {

void InitVideoLevels(VideoLevel (&levels)[kVideoLevelCount]) {
  VideoLevel& best = levels[0];
  best.encodeType = 2;
  best.width = 720;
  best.height = 1280;
  best.fps = 20;
  best.minFps = 15;
  best.bitrate = 4096;
  best.gop = 80;
  best.resolutionLevel = 1;
  best.qualityLevel = 1;
  best.maxQuality = 100;
  best.minQuality = 50;

  struct Step {
    int width, height, fps, minFps, bitrate;
  };
  const Step steps[] = {{576, 1024, 20, 15, 2048}, {432, 768, 20, 15, 1024}, {288, 512, 10, 10, 512}};
  for (int i = 1; i < kVideoLevelCount; ++i) {
    const Step& s = steps[i - 1];
    levels[i] = best;
    levels[i].width = s.width;
    levels[i].height = s.height;
    levels[i].fps = s.fps;
    levels[i].minFps = s.minFps;
    levels[i].bitrate = s.bitrate;
    // The key-frame interval stays four times the frame rate, as 80 is for 20 fps at level 0:
    // levels 1 and 2 get 80, level 3 gets 40.
    levels[i].gop = s.fps * 4;
    levels[i].resolutionLevel = i + 1;
    levels[i].qualityLevel = i + 1;
  }
}

}  // namespace skylet
