#include "uicore/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "uicore/dispatch.h"
#include "uicore/window_drag.h"
#include "uicore/window_manager.h"
#include "uicore/window_placement.h"
#include "uicore/x11_identity.h"

namespace uicore {

// Called when a modal loop starts; the test hook answers it.
void NotifyModalStarted(Window& w);

namespace {

struct Registry {
  std::mutex lock;
  std::unordered_map<uintptr_t, Window*> byHandle;
  std::vector<Window*> order;
};

Registry& TheRegistry() {
  static Registry* r = new Registry;
  return *r;
}

std::atomic<uintptr_t> g_nextHandle{0x10000};

int VirtualKey(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape: return kVkEscape;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kVkReturn;
    default: return e->key();
  }
}

}  // namespace

bool IsWindowHandle(HWND hwnd) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  return r.byHandle.count(reinterpret_cast<uintptr_t>(hwnd)) != 0;
}

Window* WindowFromHandle(HWND hwnd) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.byHandle.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == r.byHandle.end() ? nullptr : it->second;
}

// The top-level widget: turns Qt events into the window's messages.
class HostWidget : public QWidget {
 public:
  HostWidget(Window* owner, Qt::WindowFlags flags) : QWidget(nullptr, flags), owner_(owner) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }

  // The window lets go of its host: no more messages reach it, and the
  // widget goes once Qt has finished the events it is in.
  void Release() {
    owner_ = nullptr;
    hide();
    deleteLater();
  }

  Window* owner_;
  // Caption drags and size-box drags: the kit runs them itself, so each
  // ends with this widget's own release (a window manager's move started
  // after a quick release would follow the pointer until the next click).
  WindowDrag drag_;

 protected:
  bool event(QEvent* e) override {
    if (!owner_) return QWidget::event(e);
    HandlerGuard guard(owner_);
    if (e->type() == QEvent::WindowActivate) PassActivationToModal();
    if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::UpdateRequest) {
      if (owner_->layoutDirty_) owner_->LayoutNow();
      if (e->type() == QEvent::LayoutRequest) {
        owner_->layoutPosted_ = false;
        return true;
      }
    }
    return QWidget::event(e);
  }

  // Qt activates a window it is clicked in even while a modal window blocks
  // it: the activation goes on to the modal window, so that the dialog and
  // not its blocked owner takes the keyboard.
  void PassActivationToModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == this || !modal->isVisible() || !windowHandle()) return;
    bool blocked = modal->windowModality() == Qt::ApplicationModal;
    for (QWindow* w = modal->windowHandle(); w && !blocked; w = w->transientParent()) blocked = w == windowHandle();
    if (blocked) modal->activateWindow();
  }

  void resizeEvent(QResizeEvent*) override {
    if (!owner_) return;
    owner_->LayoutNow();
    SendSize();
  }

  // A window manager reports a new state and a new size separately, in
  // either order: each is told, so the last WM_SIZE has both right.
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (owner_ && e->type() == QEvent::WindowStateChange) SendSize();
  }

  void SendSize() {
    if (isMinimized()) {
      owner_->Send(kWmSize, kSizeMinimized, 0);
      return;
    }
    const WPARAM type = owner_->IsMaximized() ? kSizeMaximized : kSizeRestored;
    owner_->Send(kWmSize, type, static_cast<LPARAM>((height() << 16) | (width() & 0xFFFF)));
  }

  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (owner_ && !owner_->closing_) owner_->Send(kWmClose, 0, 0);
  }

  void hideEvent(QHideEvent* e) override {
    QWidget::hideEvent(e);
    // A pop-up that Qt hides (outside click) closes like the original's menus.
    if (owner_ && owner_->kind_ == HostKind::Popup && !owner_->closing_ && !e->spontaneous())
      owner_->Send(kWmClose, 0, 0);
  }

  void keyPressEvent(QKeyEvent* e) override {
    if (!owner_) return;
    const int key = VirtualKey(e);
    // A one-line edit has already reported its Enter (onReturn) and lets the
    // key pass on: the window must not act on it a second time.
    if (key == kVkReturn && qobject_cast<QLineEdit*>(focusWidget())) return;
    owner_->Send(kWmKeyDown, static_cast<WPARAM>(key), 0);
  }

  Qt::Edges EdgesAt(QPoint p) const {
    const Edges& b = owner_->sizeBox_;
    Qt::Edges edges;
    if (b == Edges{} || owner_->IsMaximized()) return edges;
    if (p.x() < b.left) edges |= Qt::LeftEdge;
    if (p.x() >= width() - b.right) edges |= Qt::RightEdge;
    if (p.y() < b.top) edges |= Qt::TopEdge;
    if (p.y() >= height() - b.bottom) edges |= Qt::BottomEdge;
    return edges;
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (!owner_ || e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint();
    const Qt::Edges edges = EdgesAt(p);
    // A maximised window stays where it is; a press on the caption moves
    // the window only once the pointer has gone some way, so a click does not.
    if (!edges && (!owner_->InCaption(p) || owner_->IsMaximized())) return;
    drag_.Press(edges, e->globalPosition().toPoint(), geometry(), minimumSize(), maximumSize(),
                QApplication::startDragDistance());
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    if (drag_.Pressed()) {
      if (!(e->buttons() & Qt::LeftButton)) {
        drag_.Release();
      } else {
        if (const std::optional<QRect> frame = drag_.PointerAt(e->globalPosition().toPoint())) setGeometry(*frame);
        return;
      }
    }
    if (!owner_) return;
    Qt::Edges edges = EdgesAt(e->position().toPoint());
    if ((edges & Qt::LeftEdge && edges & Qt::TopEdge) || (edges & Qt::RightEdge && edges & Qt::BottomEdge))
      setCursor(Qt::SizeFDiagCursor);
    else if ((edges & Qt::RightEdge && edges & Qt::TopEdge) || (edges & Qt::LeftEdge && edges & Qt::BottomEdge))
      setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
      setCursor(Qt::SizeHorCursor);
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
      setCursor(Qt::SizeVerCursor);
    else
      unsetCursor();
  }

  void mouseReleaseEvent(QMouseEvent*) override { drag_.Release(); }

  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (owner_ && owner_->InCaption(e->position().toPoint())) owner_->Send(kWmNcLButtonDblClk, 0, 0);
  }
};

// A 1-px edge drawn over the window's outermost pixels, so that a white
// window shows where it ends over white content; it takes no room in the
// layout and lets every mouse event through.
class WindowEdge : public QWidget {
 public:
  explicit WindowEdge(QWidget* host) : QWidget(host) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QColor(0xA8, 0xB0, 0xBC));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

struct Window::ModalState {
  int result = kIdCancel;
  bool done = false;
  QEventLoop* loop = nullptr;

  void End() {
    done = true;
    if (loop) loop->quit();
  }
};

namespace {

void DeleteTimers(std::map<UINT, QTimer*>& timers) {
  for (auto& [id, t] : timers) delete t;
  timers.clear();
}

}  // namespace

Window::Window() = default;

Window::~Window() {
  if (hwnd_ && !destroyed_) {
    Unregister();
    DeleteTimers(timers_);
    delete shadow_;
    if (host_) host_->Release();
  }
  if (modal_) modal_->End();
}

HWND Window::CreateHost(HWND parent, const QString& title, HostKind kind) {
  EnsureApplication();
  if (hwnd_) return hwnd_;
  kind_ = kind;
  Window* owner = WindowFromHandle(parent);
  QWindow* ownerWindow = owner && owner->host_ ? owner->host_->windowHandle() : nullptr;
  // An owned window is a dialog to the window manager: only then does Qt
  // write WM_TRANSIENT_FOR, which keeps it above its owner and brings it
  // forward when the owner it blocks is clicked.
  const Qt::WindowFlags type = kind == HostKind::Popup ? (Qt::Popup | Qt::NoDropShadowWindowHint)
                               : ownerWindow         ? Qt::Dialog
                                                     : Qt::Window;
  host_ = new HostWidget(this, type | Qt::FramelessWindowHint);
  host_->setWindowTitle(title);
  host_->setAttribute(Qt::WA_TranslucentBackground, false);
  host_->winId();
  parent_ = parent;
  if (ownerWindow && host_->windowHandle()) host_->windowHandle()->setTransientParent(ownerWindow);
  hwnd_ = reinterpret_cast<HWND>(g_nextHandle.fetch_add(0x10));
  Registry& r = TheRegistry();
  {
    std::lock_guard<std::mutex> g(r.lock);
    r.byHandle[reinterpret_cast<uintptr_t>(hwnd_)] = this;
    r.order.push_back(this);
  }
  ApplyX11Identity(host_, className_, title);
  return hwnd_;
}

QWidget* Window::Host() const { return host_.data(); }

void Window::SetRoot(Element* root) {
  if (!host_ || !root) return;
  if (root_ && root_ != root) root_->deleteLater();
  root_ = root;
  root->setParent(host_);
  root->show();
  if (kind_ == HostKind::Normal) {
    if (!edge_) edge_ = new WindowEdge(host_);
    edge_->show();
    edge_->raise();
  }
  LayoutNow();
}

void Window::SetShadow(const ShadowLook& look) {
  delete shadow_;
  if (host_) shadow_ = AttachShadow(host_, look, [this] { return IsMaximized(); });
}

void Window::SetClassName(const QString& name) {
  className_ = name;
  if (host_) ApplyX11Identity(host_, className_, host_->windowTitle());
}

void Window::SetTitle(const QString& title) {
  if (host_) host_->setWindowTitle(title);
}

QString Window::Title() const { return host_ ? host_->windowTitle() : QString(); }

void Window::SetInitialSize(QSize size) {
  if (host_ && size.width() > 0 && size.height() > 0) host_->resize(size);
}

void Window::SetMinSize(QSize size) {
  if (host_) host_->setMinimumSize(size.expandedTo(QSize(0, 0)));
}

void Window::SetMaxSize(QSize size) {
  if (host_ && size.width() > 0 && size.height() > 0) host_->setMaximumSize(size);
}

bool Window::InCaption(QPoint p) const {
  if (!host_) return false;
  const int right = host_->width() - caption_.right;
  return p.x() >= caption_.left && p.x() < right && p.y() >= caption_.top && p.y() < caption_.bottom;
}

void Window::Show(bool show, bool activate) {
  if (!host_) return;
  if (!show) {
    host_->hide();
    return;
  }
  LayoutNow();
  host_->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
  host_->show();
  if (activate && QGuiApplication::platformName() != QLatin1String("offscreen")) {
    host_->raise();
    host_->activateWindow();
  }
}

bool Window::IsVisible() const { return host_ && host_->isVisible() && !host_->isMinimized(); }

void Window::CenterWindow() {
  if (!host_) return;
  QRect ref;
  Window* p = WindowFromHandle(parent_);
  if (p && p->host_ && p->host_->isVisible() && !p->host_->isMinimized())
    ref = p->host_->frameGeometry();
  else if (QScreen* s = host_->screen() ? host_->screen() : QGuiApplication::primaryScreen())
    ref = s->availableGeometry();
  QSize sz = host_->size();
  host_->move(ref.left() + (ref.width() - sz.width()) / 2, ref.top() + (ref.height() - sz.height()) / 2);
}

void Window::PlaceApartFromOthers() {
  if (!host_) return;
  QScreen* screen = host_->screen() ? host_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QPoint at = PlaceApart(host_->frameGeometry().size(), host_->pos(), VisibleWindowsOfClass(className_, host_),
                               screen->availableGeometry());
  host_->move(at);
}

int Window::ShowModal() {
  if (!IsAlive()) return -1;
  auto state = std::make_shared<ModalState>();
  modal_ = state;
  if (parent_ && WindowFromHandle(parent_)) {
    if (host_->isVisible()) host_->hide();
    host_->setWindowModality(Qt::WindowModal);
  }
  Show(true, true);
  const HWND self = hwnd_;
  PostTask([self] {
    if (Window* w = WindowFromHandle(self)) NotifyModalStarted(*w);
  });
  QEventLoop loop;
  state->loop = &loop;
  if (!state->done) loop.exec(QEventLoop::DialogExec);
  state->loop = nullptr;
  return state->result;
}

void Window::Close(int result) {
  if (!IsAlive() || closing_) return;
  closing_ = true;
  if (modal_) modal_->result = result;
  for (auto& [id, t] : timers_) t->stop();
  if (host_) host_->hide();
  ScheduleDestroy();
}

void Window::ScheduleDestroy() {
  const HWND self = hwnd_;
  PostTask([self] {
    if (Window* w = WindowFromHandle(self)) w->Destroy();
  });
}

void Window::Unregister() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  r.byHandle.erase(reinterpret_cast<uintptr_t>(hwnd_));
  r.order.erase(std::remove(r.order.begin(), r.order.end(), this), r.order.end());
}

void Window::Destroy() {
  if (destroyed_) return;
  if (handlerDepth_ > 0) {
    // A handler of this window is still on the stack (a nested loop below
    // it): try again once it has returned.
    const HWND self = hwnd_;
    QTimer::singleShot(5, [self] {
      if (Window* w = WindowFromHandle(self)) w->Destroy();
    });
    return;
  }
  {
    HandlerGuard guard(this);
    HandleMessage(kWmDestroy, 0, 0);
  }
  destroyed_ = true;
  Unregister();
  DeleteTimers(timers_);
  delete shadow_;
  if (host_) host_->Release();
  host_ = nullptr;
  root_ = nullptr;
  edge_ = nullptr;
  std::shared_ptr<ModalState> state = std::move(modal_);
  if (state) state->End();
  OnFinalMessage();
}

void Window::Minimize() {
  if (host_) host_->showMinimized();
}

void Window::Maximize() {
  if (!host_ || IsMaximized()) return;
  if (WindowManagerMaximizes()) {
    // The manager sizes the window and marks it _NET_WM_STATE_MAXIMIZED_*,
    // so the desktop (and the restore it offers) knows it is maximised.
    host_->setWindowState((host_->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    return;
  }
  // No manager to ask: the kit sizes the window to the work area itself.
  QScreen* screen = host_->screen() ? host_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  if (host_->isMinimized()) host_->showNormal();
  restoreGeometry_ = host_->geometry();
  kitMaximized_ = true;
  host_->setGeometry(screen->availableGeometry());
}

void Window::Restore() {
  if (!host_) return;
  if (host_->isMinimized()) {
    // Back as it was before: maximised stays maximised.
    host_->setWindowState(host_->windowState() & ~Qt::WindowMinimized);
    return;
  }
  if (kitMaximized_) {
    kitMaximized_ = false;
    host_->setGeometry(restoreGeometry_);
    return;
  }
  if (host_->windowState() & Qt::WindowMaximized) host_->setWindowState(host_->windowState() & ~Qt::WindowMaximized);
}

bool Window::CanMaximize() const {
  return host_ && !(sizeBox_ == Edges{}) && host_->minimumSize() != host_->maximumSize();
}

bool Window::IsMaximized() const {
  return host_ && (kitMaximized_ || (host_->windowState() & Qt::WindowMaximized));
}
bool Window::IsMinimized() const { return host_ && host_->isMinimized(); }

QRect Window::WindowRect() const { return host_ ? host_->frameGeometry() : QRect(); }
QRect Window::ClientRect() const { return host_ ? host_->rect() : QRect(); }

void Window::MoveTo(int x, int y) {
  if (host_) host_->move(x, y);
}

void Window::ResizeTo(int w, int h) {
  if (host_) host_->resize(w, h);
}

void Window::SetTopMost(bool on) {
  if (!host_) return;
  const bool visible = host_->isVisible();
  host_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) host_->show();
}

void Window::SetIcon(const QImage& icon) {
  if (host_ && !icon.isNull()) host_->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

bool Window::SetTimer(UINT id, UINT ms) {
  if (!IsAlive() || closing_) return false;
  QTimer*& t = timers_[id];
  if (!t) {
    t = new QTimer;
    const HWND self = hwnd_;
    QObject::connect(t, &QTimer::timeout, [self, id] {
      Window* w = WindowFromHandle(self);
      if (w && w->timers_.count(id)) w->Send(kWmTimer, id, 0);
    });
  }
  t->start(static_cast<int>(std::max<UINT>(ms, 1)));
  return true;
}

bool Window::KillTimer(UINT id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
  return true;
}

LRESULT Window::Send(UINT msg, WPARAM wp, LPARAM lp) {
  if (destroyed_) return 0;
  HandlerGuard guard(this);
  return HandleMessage(msg, wp, lp);
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) { return DefaultHandle(msg, wp, lp); }

LRESULT Window::DefaultHandle(UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case kWmClose: Close(kIdCancel); return 0;
    case kWmSysCommand:
      switch (wp & 0xFFF0) {
        case kScMinimize: Minimize(); break;
        case kScMaximize: Maximize(); break;
        case kScRestore: Restore(); break;
        case kScClose: Send(kWmClose, 0, 0); break;
        default: break;
      }
      return 0;
    case kWmNcLButtonDblClk:
      // A double click on the caption maximises a window that can be sized,
      // and restores it again.
      if (CanMaximize()) IsMaximized() ? Restore() : Maximize();
      return 0;
    default: return 0;
  }
}

void Window::RequestLayout() {
  layoutDirty_ = true;
  if (host_ && !layoutPosted_) {
    layoutPosted_ = true;
    QCoreApplication::postEvent(host_, new QEvent(QEvent::LayoutRequest));
  }
}

void Window::LayoutNow() {
  layoutDirty_ = false;
  if (!host_ || !root_) return;
  if (root_->geometry() != host_->rect()) root_->setGeometry(host_->rect());
  if (edge_ && edge_->geometry() != host_->rect()) edge_->setGeometry(host_->rect());
  root_->Arrange();
}

Window* Window::FromWidget(const QWidget* top) {
  auto* host = dynamic_cast<const HostWidget*>(top);
  return host ? host->owner_ : nullptr;
}

std::vector<Window*> Window::All() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  return r.order;
}

}  // namespace uicore
