// The video view: the display the player decodes the main phone into. It
// paints the newest frame from the player's buffer straight onto itself (one
// copy a frame, into what is shown; the window's back buffer is not used),
// turned a quarter when the phone lies on its side, and turns the mouse into
// touches.
//
// Threads: painting and mouse handlers run on the UI thread; the player calls
// OnFrameReady and OnOrientationChanged on its own threads. The frame is read
// only between lockFrameBuffer and unlockFrameBuffer.
#pragma once

#include <swplay/video_display.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "ui/control.h"

class QPainter;
class QRegion;

namespace ui {

class OnVideoViewListener {
 public:
  virtual ~OnVideoViewListener() = default;
  virtual void onScreenRotation(int orientation) {}
  // action: an SWTouchAction.
  virtual void OnTouch(int action, float xRatio, float yRatio) {}
};

class DuiVideoView : public Box, public VideoDisplayWinBase {
 public:
  DuiVideoView();
  ~DuiVideoView() override;

  void SetListener(OnVideoViewListener* listener) { m_Listener = listener; }
  // Applied at the next paint.
  void SetRotation(int orientation) { m_RequestedOrientation = orientation; }
  bool AttachMouseEvents();

  void OnOrientationChanged(int orientation) override;
  void OnFrameReady() override;
  void Arrange() override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  // Asks the player for frames of the view's size and turn; false when
  // they were asked for already.
  bool AskForFramesToFit();
  bool OnMouseDown(EventArgs* args);
  bool OnMouseMove(EventArgs* args);
  bool OnMouseUp(EventArgs* args);
  // False when there is no frame to draw.
  bool DrawFrame(QPainter& painter, const QRegion& dirty);

  std::atomic<OnVideoViewListener*> m_Listener{nullptr};
  int m_DstWidth = 0;
  int m_DstHeight = 0;
  int m_TouchReleased = -1;
  // Starts at 1920 x 1080 and grows when a turned frame needs more. Left
  // uncleared: a turn writes every pixel it uses, and 8 MB cleared at
  // creation would hold up the window's first showing.
  std::unique_ptr<uint8_t[]> m_TurnBuffer;
  size_t m_TurnBufferSize = 0;
  int m_AppliedOrientation = 0;
  std::atomic<int> m_RequestedOrientation{0};
  bool m_FramePainted = false;  // for the start-up trace
};

}  // namespace ui
