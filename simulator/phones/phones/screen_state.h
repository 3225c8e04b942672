// What the synthetic screen shows, as one phone holds it (under its lock)
// and hands a copy to whoever draws a frame.
#pragma once

#include <deque>
#include <map>
#include <string>

namespace simphones {

struct TrailPoint {
  int x = 0;  // native portrait panel coordinates
  int y = 0;
  bool strokeStart = false;
  bool operator==(const TrailPoint&) const = default;
};

struct ScreenState {
  std::string padCode;
  int width = 720;  // native portrait size
  int height = 1280;
  int orientation = 0;  // odd: landscape
  long long frameNumber = 0;
  std::deque<TrailPoint> trail;  // the last touches, oldest first
  std::string lastKey;
  std::string clipboard;
  std::string lastFile;   // the name of the file received last
  std::string levelText;  // the level being streamed, e.g. "720x1280@20"
  std::string clockText;  // the status bar's clock, e.g. "09:41:07"
  // The device identity the service gave it ("model", "imei", ...); a field
  // never given is absent.
  std::map<std::string, std::string> identity;
};

constexpr size_t kTrailLength = 32;

}  // namespace simphones
