// Plays one data source into one display: H.264 from the phone is decoded,
// scaled to the display's format and handed to it, newest frame first.
#pragma once

#include <memory>
#include <mutex>

#include "swplay/sw_data_source.h"
#include "swplay/sw_export.h"
#include "swplay/video_display.h"

namespace swplay {
class VideoPipeline;
}

class SWPLAY_API OnVideoSizeChangedListener {
 public:
  virtual ~OnVideoSizeChangedListener() = default;
  // After the first frame of a start() is in the display (id, width, height
  // of the frame).
  virtual void onRenderedFirstFrame(int id, int width, int height) {}
  // The phone's video size changed (id, width, height).
  virtual void onVideoSizeChanged(int id, int width, int height) {}
};

class SWPLAY_API SWPlayer {
 public:
  SWPlayer();
  ~SWPlayer();
  SWPlayer(const SWPlayer&) = delete;
  SWPlayer& operator=(const SWPlayer&) = delete;

  void setDataSource(std::shared_ptr<SWDataSource> source);
  std::shared_ptr<SWDataSource> getDataSource() const;
  // Neither is owned; both must outlive the playback.
  void setDisplay(VideoDisplayWinBase* display);
  void setOnVideoSizeChangedListener(OnVideoSizeChangedListener* listener);

  // Starts decoding and the data source; 0, or -1 without a data source or
  // when no H.264 decoder can be opened. A decoder that cannot be opened, or
  // a video it cannot read, ends the data source's session with
  // SW_DISCONNECT_UNDECODABLE.
  int start();
  // Stops the data source and the decoding; no notification of the player,
  // its display or its data source runs after it returns.
  void stop();

 private:
  std::shared_ptr<SWDataSource> source_;
  VideoDisplayWinBase* display_ = nullptr;
  OnVideoSizeChangedListener* sizeListener_ = nullptr;
  std::mutex pipelineMutex_;  // guards pipeline_; never held while threads end
  std::shared_ptr<swplay::VideoPipeline> pipeline_;
};
