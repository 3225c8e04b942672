/*
 * Drives windows and elements from tests: it sends synthetic Qt mouse, enter/leave and key events,
 * puts text into an element's direct line or text edit child, reads text and grabs images. Mouse
 * helpers lay out the owning window first, so each event lands at the element's current centre,
 * and they stop as soon as a step destroys the element. Handlers queued with WhenModal are used in
 * first-in, first-out order, one for each NotifyModalStarted call, so the Nth modal window gets
 * the Nth handler. WaitUntil keeps the event loop running until a predicate holds or the time runs
 * out.
 */
#include "uicore/testhook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QMouseEvent>
#include <deque>

#include "uicore/dispatch.h"
#include "uicore/edit_box.h"

namespace uicore {
namespace {

// Allocated once and never deleted, so the queue is never destroyed and stays usable even from
// code that runs during static destruction.
std::deque<std::function<void(Window&)>>& Handlers() {
  static auto* h = new std::deque<std::function<void(Window&)>>;
  return *h;
}

// Layout runs first so that width, height and mapToGlobal reflect current geometry; an 80 x 30
// element gets local point (40, 15). A release reports no buttons held, while a press or
// double-click reports the button itself.
void SendMouse(Element* e, QEvent::Type type, Qt::MouseButton button) {
  if (Window* w = e->OwnerWindow()) w->LayoutNow();
  QPointF local(e->width() / 2.0, e->height() / 2.0);
  QPointF global = e->mapToGlobal(local);
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent ev(type, local, local, global, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(e, &ev);
}

}  // namespace

// Does nothing when the queue is empty. The handler is moved out and popped before it is called,
// so a handler that opens another modal passes that one to the next queued handler rather than to
// itself.
void NotifyModalStarted(Window& w) {
  auto& h = Handlers();
  if (h.empty()) return;
  auto fn = std::move(h.front());
  h.pop_front();
  fn(w);
}

namespace testhook {

// Searches from the last entry of Window::All() to the first, so the last listed match wins. Dead
// or closing windows are skipped, and an empty title matches any title.
Window* FindWindow(const QString& className, const QString& title) {
  auto all = Window::All();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    Window* w = *it;
    if (!w->IsAlive() || w->IsClosing()) continue;
    if (w->ClassName() == className && (title.isEmpty() || w->Title() == title)) return w;
  }
  return nullptr;
}

Element* FindControl(Window* w, const QString& name) {
  if (!w || !w->Root()) return nullptr;
  return FindElement(w->Root(), name);
}

void Click(Element* e) {
  if (!e) return;
  // The press may destroy the element, so the release is sent only while the guard still points at
  // it.
  QPointer<Element> guard(e);
  SendMouse(e, QEvent::MouseButtonPress, Qt::LeftButton);
  if (guard) SendMouse(e, QEvent::MouseButtonRelease, Qt::LeftButton);
}

void RightClick(Element* e) {
  if (!e) return;
  QPointer<Element> guard(e);
  SendMouse(e, QEvent::MouseButtonPress, Qt::RightButton);
  if (guard) SendMouse(e, QEvent::MouseButtonRelease, Qt::RightButton);
}

// Sends press, release, double-click, release, the order Qt uses for a real double click, and
// checks the guard before each later step.
void DoubleClick(Element* e) {
  if (!e) return;
  QPointer<Element> guard(e);
  Click(e);
  if (guard) SendMouse(e, QEvent::MouseButtonDblClick, Qt::LeftButton);
  if (guard) SendMouse(e, QEvent::MouseButtonRelease, Qt::LeftButton);
}

void Hover(Element* e, bool inside) {
  if (!e) return;
  if (inside) {
    QPointF local(e->width() / 2.0, e->height() / 2.0);
    // Enter carries the centre position; Leave below carries no coordinates.
    QEnterEvent ev(local, local, e->mapToGlobal(local));
    QApplication::sendEvent(e, &ev);
  } else {
    QEvent ev(QEvent::Leave);
    QApplication::sendEvent(e, &ev);
  }
}

// Looks only at direct children and prefers a line edit to a text edit. A read-only box is left
// untouched, and an element with neither child gets nothing. Text goes in at the cursor, so
// existing text is kept.
void TypeText(Element* e, const QString& text) {
  if (!e) return;
  if (auto* line = e->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (line->isReadOnly()) return;
    line->setFocus(Qt::OtherFocusReason);
    line->insert(text);
  } else if (auto* multi = e->findChild<QTextEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (multi->isReadOnly()) return;
    multi->setFocus(Qt::OtherFocusReason);
    multi->insertPlainText(text);
  }
}

void PressKey(Window* w, int virtualKey) {
  // A null window is ignored; the key code travels as the message's wParam with an lParam of 0.
  if (w) w->Send(kWmKeyDown, static_cast<WPARAM>(virtualKey), 0);
}

// Unlike TypeText, this falls back to the element itself when there is no edit child and does not
// check read-only. Only a key press is sent, without a release.
void PressEnterIn(Element* e) {
  if (!e) return;
  QWidget* target = e->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
  if (!target) target = e->findChild<QTextEdit*>(QString(), Qt::FindDirectChildrenOnly);
  if (!target) target = e;
  target->setFocus(Qt::OtherFocusReason);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(target, &press);
}

QString ReadText(Element* e) { return e ? e->Text() : QString(); }

QImage Grab(Window* w) {
  if (!w || !w->Host()) return {};
  // Layout first, so the picture matches pending size changes; no window or no host gives a null
  // image.
  w->LayoutNow();
  return w->Host()->grab().toImage();
}

QImage GrabElement(Element* e) {
  if (!e) return {};
  if (Window* w = e->OwnerWindow()) w->LayoutNow();
  return e->grab().toImage();
}

// Each queued handler answers exactly one later modal window; tests call ClearModalHandlers so
// unused handlers do not leak into the next test.
void WhenModal(std::function<void(Window&)> fn) { Handlers().push_back(std::move(fn)); }
void ClearModalHandlers() { Handlers().clear(); }
int PendingModalHandlers() { return static_cast<int>(Handlers().size()); }

bool WaitUntil(const std::function<bool()>& pred, int ms) {
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    // At the deadline the predicate is asked once more, so a condition that became true during the
    // final wait still counts as success.
    if (t.elapsed() >= ms) return pred();
    // Blocks for at most 10 ms waiting for events, so the loop does not spin the CPU.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    // Objects released with deleteLater are destroyed here, so predicates that wait for a window
    // to go away can see it happen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

}  // namespace testhook
}  // namespace uicore
