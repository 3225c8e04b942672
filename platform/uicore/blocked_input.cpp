// Runs on: the UI thread (the filter, the spans and the loop's callback).
#include "uicore/blocked_input.h"

#include <QCoreApplication>
#include <QInputEvent>
#include <QMouseEvent>
#include <QPointer>
#include <chrono>
#include <cstdint>

namespace uicore {
namespace {

// Milliseconds of the monotonic clock, wrapping as X server times do.
uint32_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A pause of the UI thread the user sees as the window not answering.
constexpr uint32_t kNoticedPauseMs = 300;

// Times are compared by their difference, so that a wrap of the 32-bit
// clock (every 49 days) does not matter.
bool Before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

class BlockedInputFilter : public QObject {
 public:
  void Begin() {
    if (blocking_) return;
    blocking_ = true;
    spanStart_ = NowMs();
  }

  void EndWhenLoopRuns() {
    if (!blocking_ || endPosted_) return;
    endPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          endPosted_ = false;
          blocking_ = false;
          spanEnd_ = NowMs();
          hasSpan_ = true;
        },
        Qt::QueuedConnection);
  }

 protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    // Only the window system's own events carry its clock; what Qt or a
    // program makes up is neither learnt from nor dropped.
    if (!e->spontaneous()) return QObject::eventFilter(target, e);
    switch (e->type()) {
      case QEvent::MouseMove:
        Learn(static_cast<QInputEvent*>(e));
        return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::Wheel: {
        auto* input = static_cast<QInputEvent*>(e);
        Learn(input);
        if (!MadeWhileBlocked(input)) return false;
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::Wheel)
          droppedButtons_ |= static_cast<QMouseEvent*>(e)->button();
        return true;
      }
      case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(e)->button();
        if (!(droppedButtons_ & button)) return false;
        droppedButtons_ &= ~Qt::MouseButtons(button);
        return true;
      }
      default: return QObject::eventFilter(target, e);
    }
  }

 private:
  // The least delay seen between an event's making and its arrival stands
  // for the offset between the two clocks.
  void Learn(const QInputEvent* input) {
    if (input->timestamp() == 0) return;
    const uint32_t lag = NowMs() - static_cast<uint32_t>(input->timestamp());
    if (!offsetKnown_ || Before(lag, offset_)) offset_ = lag;
    offsetKnown_ = true;
  }

  bool MadeWhileBlocked(const QInputEvent* input) const {
    if (!offsetKnown_ || input->timestamp() == 0) return false;
    const uint32_t made = static_cast<uint32_t>(input->timestamp()) + offset_;
    if (blocking_) return !Before(made, spanStart_);
    // Through a pause too short to see, the window looked alive: what the
    // user did then is meant for it as it is now.
    if (Before(spanEnd_ - spanStart_, kNoticedPauseMs)) return false;
    return hasSpan_ && !Before(made, spanStart_) && Before(made, spanEnd_);
  }

  bool blocking_ = false, endPosted_ = false, hasSpan_ = false, offsetKnown_ = false;
  uint32_t spanStart_ = 0, spanEnd_ = 0, offset_ = 0;
  Qt::MouseButtons droppedButtons_;
};

QPointer<BlockedInputFilter>& TheFilter() {
  static QPointer<BlockedInputFilter> filter;
  return filter;
}

}  // namespace

void InstallBlockedInputFilter() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || TheFilter()) return;
  auto* filter = new BlockedInputFilter;
  filter->setParent(app);
  app->installEventFilter(filter);
  TheFilter() = filter;
}

void BeginBlockedSpan() {
  if (BlockedInputFilter* filter = TheFilter()) filter->Begin();
}

void EndBlockedSpanWhenLoopRuns() {
  if (BlockedInputFilter* filter = TheFilter()) filter->EndWhenLoopRuns();
}

}  // namespace uicore
