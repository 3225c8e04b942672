// What a window of the kit does under a real window manager (openbox, on an
// X server of the test's own): a drag whose press, move and release come at
// once moves the window and ends there; maximising is the manager's, who
// marks the window _NET_WM_STATE_MAXIMIZED_*; a double click on the caption
// maximises and restores; a click made while the UI thread is blocked in a
// call is not acted on afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "private_x_server.h"
#include "uicore/busy_cursor.h"
#include "uicore/dispatch.h"
#include "uicore/testhook.h"
#include "uicore/window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

class PlainWindow : public uicore::Window {};

// Counts the presses that reach a widget, and where.
class PressCounter : public QObject {
 public:
  int presses = 0;
  QPoint lastGlobal;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) {
      ++presses;
      lastGlobal = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    }
    return false;
  }
};

void Xdotool(const std::string& arguments) { ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0); }
// Input made while this (the UI) thread goes on running its loop.
void XdotoolMeanwhile(const std::string& arguments) {
  ASSERT_EQ(std::system(("xdotool " + arguments + " &").c_str()), 0);
}

std::string At(QPoint p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }

bool Until(const std::function<bool()>& done, int ms = 10000) {
  return uicore::testhook::WaitUntil(
      [&] {
        uicore::ProcessEvents(10);
        return done();
      },
      ms);
}

// Whether the window manager has marked the window maximised both ways.
bool MarkedMaximized(const QWidget* host) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  const Atom vert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int found = 0;
  if (XGetWindowProperty(d, static_cast<::Window>(host->winId()), state, 0, 64, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    for (unsigned long i = 0; i < count; ++i) {
      const Atom atom = reinterpret_cast<Atom*>(data)[i];
      found += atom == vert || atom == horz;
    }
  }
  if (data) XFree(data);
  XCloseDisplay(d);
  return found == 2;
}

class WindowOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (yctest::UsePrivateDisplay().empty()) GTEST_SKIP() << "Xvfb could not be started";
    qputenv("QT_QPA_PLATFORM", "xcb");
    uicore::EnsureApplication();
    w_ = new PlainWindow;
    w_->CreateHost(nullptr, QStringLiteral("drag me"));
    w_->SetClassName("DragTest");
    w_->SetInitialSize(QSize(400, 300));
    w_->SetMinSize(QSize(200, 150));
    w_->SetCaptionRect(uicore::Edges{0, 0, 0, 30});
    w_->SetSizeBox(uicore::Edges{4, 4, 4, 4});
    w_->MoveTo(100, 100);
    w_->Host()->installEventFilter(&presses_);
    w_->Show();
    // Placed and mapped by the manager.
    ASSERT_TRUE(Until([&] { return w_->Host()->isVisible() && w_->Host()->windowHandle()->isExposed(); }));
    frame_ = w_->WindowRect();
  }
  void TearDown() override {
    if (!w_) return;
    w_->Close(uicore::kIdOk);
    uicore::ProcessEvents(20);
    delete w_;
  }
  // A point of the caption strip, and one of the window's body.
  QPoint Caption() const { return w_->WindowRect().topLeft() + QPoint(150, 15); }
  QPoint Body() const { return w_->WindowRect().topLeft() + QPoint(200, 200); }

  PlainWindow* w_ = nullptr;
  PressCounter presses_;
  QRect frame_;
};

TEST_F(WindowOnX, ADragOverAtOnceMovesTheWindowAndEndsThere) {
  // Press, move and release in one go, before the program reads any of them.
  Xdotool("mousemove " + At(Caption()) + " mousedown 1 mousemove " + At(Caption() + QPoint(60, 40)) + " mouseup 1");
  ASSERT_TRUE(Until([&] { return w_->WindowRect() == frame_.translated(60, 40); }))
      << w_->WindowRect().x() << "," << w_->WindowRect().y();
  // The pointer goes on; the window stays, and a click on it is the
  // window's, not the end of a move.
  const int before = presses_.presses;
  Xdotool("mousemove " + At(frame_.topLeft() + QPoint(500, 400)) + " mousemove " + At(Body()) + " click 1");
  ASSERT_TRUE(Until([&] { return presses_.presses > before; })) << "the click did not reach the window";
  EXPECT_EQ(w_->WindowRect(), frame_.translated(60, 40));
}

TEST_F(WindowOnX, TheWindowManagerMaximisesAndACaptionDoubleClickToggles) {
  const QRect workArea = w_->Host()->screen()->availableGeometry();
  w_->Send(uicore::kWmSysCommand, uicore::kScMaximize, 0);
  EXPECT_TRUE(Until([&] { return MarkedMaximized(w_->Host()) && w_->WindowRect() == workArea; }));
  EXPECT_TRUE(w_->IsMaximized());
  w_->Send(uicore::kWmSysCommand, uicore::kScRestore, 0);
  EXPECT_TRUE(Until([&] { return !MarkedMaximized(w_->Host()) && w_->WindowRect() == frame_; }));
  EXPECT_FALSE(w_->IsMaximized());

  Xdotool("mousemove " + At(Caption()) + " click --repeat 2 --delay 60 1");
  EXPECT_TRUE(Until([&] { return MarkedMaximized(w_->Host()) && w_->WindowRect() == workArea; }));
  Xdotool("mousemove " + At(Caption()) + " click --repeat 2 --delay 60 1");
  EXPECT_TRUE(Until([&] { return !MarkedMaximized(w_->Host()) && w_->WindowRect() == frame_; }));
}

TEST_F(WindowOnX, AClickMadeWhileTheUiThreadIsBlockedIsNotActedOnAfterwards) {
  // The window system's clock is learnt from input that arrives at once.
  XdotoolMeanwhile("mousemove " + At(Body()) + " click 1");
  ASSERT_TRUE(Until([&] { return presses_.presses == 1; }));
  {
    // A call blocks the UI thread for a while the user sees (here, the
    // click itself is made by it, then the call goes on).
    uicore::BusyCursor busy;
    Xdotool("mousemove " + At(Body() + QPoint(10, 0)) + " click 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  // The loop runs again; a click made after that is the window's, the one
  // made during the call came before it and was dropped.
  uicore::ProcessEvents(0);
  Xdotool("mousemove " + At(Body() + QPoint(20, 0)) + " click 1");
  ASSERT_TRUE(Until([&] { return presses_.presses >= 2; }));
  uicore::ProcessEvents(0);
  EXPECT_EQ(presses_.presses, 2);
  EXPECT_EQ(presses_.lastGlobal, Body() + QPoint(20, 0));
}

TEST_F(WindowOnX, AClickMadeThroughAPauseTooShortToSeeIsActedOn) {
  XdotoolMeanwhile("mousemove " + At(Body()) + " click 1");
  ASSERT_TRUE(Until([&] { return presses_.presses == 1; }));
  const auto start = std::chrono::steady_clock::now();
  {
    // A quick request: the window never looked frozen.
    uicore::BusyCursor busy;
    Xdotool("mousemove " + At(Body() + QPoint(10, 0)) + " click 1");
  }
  if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(250))
    GTEST_SKIP() << "the click took too long to make for a pause too short to see";
  ASSERT_TRUE(Until([&] { return presses_.presses == 2; }));
  EXPECT_EQ(presses_.lastGlobal, Body() + QPoint(10, 0));
}

}  // namespace
