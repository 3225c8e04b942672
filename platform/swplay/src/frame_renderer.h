// What the video thread does with a decoded picture: scales it with
// libswscale to the display's requested size and converts it to BGRA, hands
// it to the display under the frame lock and then tells the display and the
// size listener.
#pragma once

#include <atomic>
#include <memory>

#include "frame_buffer.h"
#include "planar_picture.h"
#include "swplay/video_display.h"

extern "C" {
#include <libavutil/frame.h>
}

struct SwsContext;
class OnVideoSizeChangedListener;

namespace swplay {

class DisplaySurface;

class FrameRenderer {
 public:
  FrameRenderer(unsigned id, std::shared_ptr<DisplaySurface> surface, VideoDisplayWinBase* display,
                OnVideoSizeChangedListener* listener);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Before the video thread starts: the picture size the level promises.
  void ExpectVideoSize(int width, int height);
  // Any thread: from now on no notification is made.
  void Silence() { silenced_ = true; }
  // Video thread, while no picture has come yet: sets up the scalers and
  // the buffers for a picture of the expected size and maps the buffers'
  // pages, which the first picture would otherwise wait for (a few ms
  // alone, many times that while other players start too). A picture of
  // another size sets them up again.
  void Prepare();
  // Video thread.
  void Show(const AVFrame& picture, SWFrameTimes times);

 private:
  struct Size {
    int width = 0;
    int height = 0;
  };
  // The display's requested size, or the picture's own when it asked for none.
  Size Target(int pictureWidth, int pictureHeight) const;
  // The scalers and buffers for a picture of that size and format.
  bool SetUp(int pictureWidth, int pictureHeight, int format, Size target);
  bool Render(const AVFrame& picture, SWFrameTimes times);

  const unsigned id_;
  std::shared_ptr<DisplaySurface> surface_;
  VideoDisplayWinBase* const display_;
  OnVideoSizeChangedListener* const listener_;
  std::atomic<bool> silenced_{false};
  SwsContext* shrinker_ = nullptr;  // the planes to the display's size
  SwsContext* scaler_ = nullptr;    // to BGRA
  PlanarPicture planes_;
  FrameBuffer back_;
  Size expected_;
  int videoWidth_ = 0;
  int videoHeight_ = 0;
  bool firstRendered_ = false;
  bool renderFailureLogged_ = false;  // once per player: a failure repeats with every frame
};

}  // namespace swplay
