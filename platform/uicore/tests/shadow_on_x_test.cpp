// The drop shadow on an X server of the test's own (Xvfb, no compositing
// manager): drawn outside the window, over what is below it, and gone with
// the window.
#include <gtest/gtest.h>

#include <QColor>
#include <QWidget>

#include "private_x_server.h"
#include "uicore/dispatch.h"
#include "uicore/testhook.h"
#include "uicore/window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class PlainWindow : public uicore::Window {};

// Red, green and blue of a pixel of the screen.
QColor ScreenPixel(Display* d, int x, int y) {
  XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return {};
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return QColor(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                static_cast<int>(pixel & 0xFF));
}

}  // namespace

// The shadow lies outside the window (a framed one or a pop-up menu), over
// what is below it (here white), leaves the window's own place and size
// alone and goes with the window.
class ShadowOnX : public ::testing::TestWithParam<uicore::HostKind> {};

INSTANTIATE_TEST_SUITE_P(Kinds, ShadowOnX, ::testing::Values(uicore::HostKind::Normal, uicore::HostKind::Popup),
                         [](const ::testing::TestParamInfo<uicore::HostKind>& kind) {
                           return kind.param == uicore::HostKind::Popup ? "Popup" : "Framed";
                         });

TEST_P(ShadowOnX, IsDrawnOutsideTheWindowAndGoesWithIt) {
  if (yctest::UsePrivateDisplay().empty()) GTEST_SKIP() << "Xvfb could not be started";
  qputenv("QT_QPA_PLATFORM", "xcb");
  uicore::EnsureApplication();
  // An ordinary window, so that the window manager stacks the window under
  // test above it.
  QWidget backdrop(nullptr, Qt::FramelessWindowHint);
  backdrop.setStyleSheet("background: white");
  backdrop.setGeometry(100, 100, 400, 300);
  backdrop.show();
  uicore::ProcessEvents(200);

  auto* w = new PlainWindow;
  w->CreateHost(nullptr, QStringLiteral("shadowed"), GetParam());
  w->SetInitialSize(QSize(200, 100));
  w->SetShadow(uicore::ShadowLook{3, QPoint(1, 1), QColor(0x33, 0x33, 0x33)});
  w->MoveTo(150, 150);
  w->Show();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_TRUE(d);
  const int right = 150 + 200, bottom = 150 + 100, middleY = 200, middleX = 250;
  ASSERT_TRUE(uicore::testhook::WaitUntil(
      [&] {
        uicore::ProcessEvents(20);
        return ScreenPixel(d, right + 1, middleY).red() < 200;
      },
      5000));
  EXPECT_EQ(w->WindowRect(), QRect(150, 150, 200, 100));
  EXPECT_LT(ScreenPixel(d, right, middleY).red(), ScreenPixel(d, right + 2, middleY).red());
  EXPECT_LT(ScreenPixel(d, middleX, bottom + 1).red(), 200);
  EXPECT_EQ(ScreenPixel(d, right + 5, middleY), QColor(Qt::white));
  EXPECT_EQ(ScreenPixel(d, middleX, bottom + 5), QColor(Qt::white));

  w->Close(uicore::kIdOk);
  EXPECT_TRUE(uicore::testhook::WaitUntil(
      [&] {
        uicore::ProcessEvents(20);
        return ScreenPixel(d, right + 1, middleY) == QColor(Qt::white);
      },
      5000));
  XCloseDisplay(d);
  uicore::ProcessEvents(20);
  delete w;
}

