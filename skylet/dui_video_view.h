// The video view: the display the player decodes the main phone into. It
// draws the newest frame into the window's back buffer, turned a quarter when
// the phone lies on its side, and turns the mouse into touches.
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

namespace ui {

class OnVideoViewListener {
 public:
  virtual ~OnVideoViewListener() = default;
  virtual void onScreenRotation(int orientation) {}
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

  void DoPaint(IRenderContext* render, const UiRect& paintRect) override;

  void OnOrientationChanged(int orientation) override;
  void OnFrameReady() override;

 private:
  bool OnMouseDown(EventArgs* args);
  bool OnMouseMove(EventArgs* args);
  bool OnMouseUp(EventArgs* args);
  void DrawFrame(IRenderContext* render, const UiRect& paintRect);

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
