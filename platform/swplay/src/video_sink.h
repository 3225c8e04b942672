// What a session hands to the player that shows its video. Both calls come on
// the session loop thread.
#pragma once

#include <string>

namespace swplay {

class VideoSink {
 public:
  virtual ~VideoSink() = default;
  // One H.264 access unit; returns true when the player lost packets and
  // needs a key frame to go on.
  virtual bool OnVideoPacket(std::string accessUnit, bool keyFrame) = 0;
  virtual void OnOrientation(int orientation) = 0;
  // True once the player knows it cannot show this video: the session ends.
  virtual bool CannotDecode() const = 0;
};

}  // namespace swplay
