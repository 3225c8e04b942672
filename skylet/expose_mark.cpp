/*
 * Puts a one-shot event filter on the host's native window, which records the start-up mark at the
 * first Expose event that finds the window exposed, then unhooks itself and schedules its own
 * deletion.
 */
#include "expose_mark.h"

#include <base/startup_trace.h>

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace skylet {
namespace {

// Watches the window until its first exposure, then goes.
class FirstExposureMark : public QObject {
 public:
  // Parented to the window, so Qt deletes it with the window even if no exposure ever arrives.
  explicit FirstExposureMark(QWindow* window) : QObject(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      yc::StartupMark("window.exposed");
      watched->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }
};

}  // namespace

void MarkFirstExposure(QWidget* host) {
  if (QWindow* window = host ? host->windowHandle() : nullptr) new FirstExposureMark(window);
}

}  // namespace skylet
