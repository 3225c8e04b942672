#include "dui_video_view.h"

#include <base/startup_trace.h>
#include <swplay/sw_data_source.h>

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "frame_copy.h"
#include "touch_mapping.h"

namespace ui {
namespace {

constexpr size_t kInitialTurnPixels = 1920 * 1080;

int CutTo4(int v) { return v / 4 * 4; }

// Holds the frame lock for one scope, so every way out releases it.
class FrameLock {
 public:
  explicit FrameLock(VideoDisplayWinBase& display) : display_(display) { display_.lockFrameBuffer(); }
  ~FrameLock() { display_.unlockFrameBuffer(); }
  FrameLock(const FrameLock&) = delete;
  FrameLock& operator=(const FrameLock&) = delete;

 private:
  VideoDisplayWinBase& display_;
};

}  // namespace

DuiVideoView::DuiVideoView()
    : m_TurnBuffer(new uint8_t[kInitialTurnPixels * 4]), m_TurnBufferSize(kInitialTurnPixels * 4) {
  // Every pixel is painted here: Qt need not paint the window below first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

DuiVideoView::~DuiVideoView() = default;

bool DuiVideoView::AttachMouseEvents() {
  // Presses on the picture are touches, never a drag of the window.
  SetAcceptsMouse(true);
  AttachEvent(kEventMouseButtonDown, ToWeakCallback([this](EventArgs* a) { return OnMouseDown(a); }));
  AttachEvent(kEventMouseMove, ToWeakCallback([this](EventArgs* a) { return OnMouseMove(a); }));
  AttachEvent(kEventMouseButtonUp, ToWeakCallback([this](EventArgs* a) { return OnMouseUp(a); }));
  return true;
}

void DuiVideoView::paintEvent(QPaintEvent* e) {
  // Each paint until the picture's, for the start-up trace.
  if (!m_FramePainted) yc::StartupMark("view.paint");
  QPainter painter(this);
  // After a change the next frame comes at the new size and brings the next paint.
  if (!AskForFramesToFit() && havePic() && DrawFrame(painter, e->region())) return;
  painter.fillRect(rect(), Qt::black);
  PaintAll(painter);
}

void DuiVideoView::Arrange() {
  Box::Arrange();
  // Asked as soon as the layout places the view, long before the window's
  // first paint: the first frame is then rendered at this size while the
  // window is shown, and the first paint draws it.
  AskForFramesToFit();
}

bool DuiVideoView::AskForFramesToFit() {
  const int w = CutTo4(width());
  const int h = CutTo4(height());
  const int requested = m_RequestedOrientation;
  if (w == m_DstWidth && h == m_DstHeight && requested == m_AppliedOrientation) return false;
  m_DstWidth = w;
  m_DstHeight = h;
  m_AppliedOrientation = requested;
  if (m_AppliedOrientation == 0)
    setDstFormat(-1, w, h, 0);
  else
    setDstFormat(-1, h, w, 0);
  return true;
}

bool DuiVideoView::DrawFrame(QPainter& painter, const QRegion& dirty) {
  FrameLock lock(*this);
  int fw = getFrameWidth();
  int fh = getFrameHeight();
  const uint8_t* source = getFrameBuffer();
  if (!source || fw <= 0 || fh <= 0) return false;
  if (m_AppliedOrientation != 0) {
    const size_t needed = size_t(fw) * fh * 4;
    if (m_TurnBufferSize < needed) {
      m_TurnBuffer.reset(new uint8_t[needed]);
      m_TurnBufferSize = needed;
    }
    skylet::TurnCounterClockwise(source, fw, fh, m_TurnBuffer.get());
    source = m_TurnBuffer.get();
    std::swap(fw, fh);
  }
  // Centred on the view's own size, not the size cut for the decoder, so a
  // view of 447 x 735 shows its 444 x 732 picture one pixel in. Around it the
  // view's own decoration; the frame's bytes (B, G, R, 255) are Qt's RGB32.
  const QRect picture((width() - fw) / 2, (height() - fh) / 2, fw, fh);
  painter.setClipRegion(dirty.subtracted(picture));
  painter.fillRect(rect(), Qt::black);
  PaintAll(painter);
  painter.setClipRegion(dirty);
  painter.drawImage(picture.topLeft(), QImage(source, fw, fh, fw * 4, QImage::Format_RGB32));
  if (!m_FramePainted) yc::StartupMark("frame.painted");
  m_FramePainted = true;
  return true;
}

bool DuiVideoView::OnMouseDown(EventArgs* args) {
  skylet::TouchPoint t = skylet::MapMouseToTouch(args->ptMouse, GetPos(), m_AppliedOrientation, getSrcWidth(),
                                                 getSrcHeight());
  float pressure = 0.0f;
  OnTouchEvent(SW_TOUCH_DOWN, 1, &t.x, &t.y, &pressure);
  if (OnVideoViewListener* listener = m_Listener) listener->OnTouch(SW_TOUCH_DOWN, t.xRatio, t.yRatio);
  m_TouchReleased = 0;
  return true;
}

bool DuiVideoView::OnMouseMove(EventArgs* args) {
  const UiRect pos = GetPos();
  if (m_TouchReleased != 0 || args->ptMouse.x > pos.right || args->ptMouse.y > pos.bottom) return false;
  skylet::TouchPoint t = skylet::MapMouseToTouch(args->ptMouse, pos, m_AppliedOrientation, getSrcWidth(),
                                                 getSrcHeight());
  float pressure = 0.0f;
  OnTouchEvent(SW_TOUCH_MOVE, 1, &t.x, &t.y, &pressure);
  if (OnVideoViewListener* listener = m_Listener) listener->OnTouch(SW_TOUCH_MOVE, t.xRatio, t.yRatio);
  return true;
}

bool DuiVideoView::OnMouseUp(EventArgs*) {
  int x = -1, y = -1;
  float pressure = 0.0f;
  OnTouchEvent(SW_TOUCH_UP, 1, &x, &y, &pressure);
  if (OnVideoViewListener* listener = m_Listener) listener->OnTouch(SW_TOUCH_UP, 0.0f, 0.0f);
  m_TouchReleased = 1;
  return true;
}

void DuiVideoView::OnOrientationChanged(int orientation) {
  if (OnVideoViewListener* listener = m_Listener) listener->onScreenRotation(orientation);
}

void DuiVideoView::OnFrameReady() { Invalidate(); }

}  // namespace ui
