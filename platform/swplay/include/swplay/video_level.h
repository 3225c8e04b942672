// One video level of a data source: the size, rate and quality the phone
// encodes its screen with. Width and height are the portrait video size.
#pragma once

struct VideoLevel {
  int encodeType = 2;  // 2: H.264
  int width = 432;
  int height = 768;
  int fps = 20;
  int minFps = 15;
  int bitrate = 1024;  // kbit/s
  int gop = 45;        // frames between key frames
  int resolutionLevel = 3;
  int qualityLevel = 3;
  int maxQuality = 0;
  int minQuality = 0;
};
