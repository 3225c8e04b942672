#include "uicore/busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <atomic>
#include <qguiapplication_platform.h>

#include "uicore/blocked_input.h"
#include "uicore/dispatch.h"

#include <X11/Xlib.h>

namespace uicore {
namespace {

std::atomic<int> g_shown{0};

// The call that follows blocks the event loop: the cursor must reach the X
// server now, not when the loop next flushes.
void Flush() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
    if (x11->display()) XFlush(x11->display());
}

}  // namespace

BusyCursor::BusyCursor() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !IsUiThread()) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  Flush();
  BeginBlockedSpan();
  shown_ = true;
  ++g_shown;
}

BusyCursor::~BusyCursor() {
  if (!shown_) return;
  --g_shown;
  QGuiApplication::restoreOverrideCursor();
  Flush();
  // What the user clicked meanwhile is not acted on afterwards.
  EndBlockedSpanWhenLoopRuns();
}

bool BusyCursor::Shown() { return g_shown.load() > 0; }

}  // namespace uicore
