// Another program finds a window by its class and title on the X server,
// walking the tree from the root as the original's lookup does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QWidget>

#include "uicore/dispatch.h"
#include "uicore/testhook.h"
#include "uicore/window.h"
#include "uicore/window_placement.h"

#include <X11/Xatom.h>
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

std::string NetWmName(Display* d, ::Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom prop = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, prop, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success && data) {
    out.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return out;
}

bool Find(Display* d, ::Window w, const std::string& cls, const std::string& title, int depth = 0) {
  XClassHint hint;
  if (XGetClassHint(d, w, &hint)) {
    const bool match = hint.res_class && cls == hint.res_class && NetWmName(d, w) == title;
    XFree(hint.res_name);
    XFree(hint.res_class);
    if (match) return true;
  }
  if (depth > 3) return false;
  ::Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return false;
  bool found = false;
  for (unsigned int i = 0; i < n && !found; ++i) found = Find(d, children[i], cls, title, depth + 1);
  if (children) XFree(children);
  return found;
}

}  // namespace

TEST(X11Identity, WindowIsFoundByClassAndTitle) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
  qputenv("QT_QPA_PLATFORM", "xcb");
  uicore::EnsureApplication();
  auto* w = new PlainWindow;
  w->CreateHost(nullptr, QString::fromUtf8("云手机: AC0001"));
  w->SetClassName("MainForm");
  w->SetInitialSize(QSize(200, 100));
  w->Show();
  uicore::ProcessEvents(100);

  Display* d = XOpenDisplay(nullptr);
  ASSERT_TRUE(d);
  bool found = false;
  for (int i = 0; i < 50 && !found; ++i) {
    found = Find(d, DefaultRootWindow(d), "MainForm", "云手机: AC0001");
    if (!found) uicore::ProcessEvents(50);
  }
  EXPECT_TRUE(found);
  EXPECT_FALSE(Find(d, DefaultRootWindow(d), "MainForm", "云手机: AC0002"));
  XCloseDisplay(d);
  w->Close(1);
  uicore::ProcessEvents(20);
  delete w;
}

// A second window of the class opens beside the first, not over it.
TEST(X11Identity, NewWindowOfAClassOpensBesideTheOpenOne) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
  qputenv("QT_QPA_PLATFORM", "xcb");
  uicore::EnsureApplication();
  PlainWindow* windows[2];
  for (PlainWindow*& w : windows) {
    w = new PlainWindow;
    w->CreateHost(nullptr, QStringLiteral("viewer"));
    w->SetClassName("PlacementTest");
    w->SetInitialSize(QSize(446, 734));
    w->CenterWindow();
  }
  windows[0]->Show();
  ASSERT_TRUE(uicore::testhook::WaitUntil(
      [] { return !uicore::VisibleWindowsOfClass("PlacementTest", nullptr).empty(); }, 5000));
  windows[1]->PlaceApartFromOthers();
  windows[1]->Show();
  uicore::ProcessEvents(100);
  const QRect first = windows[0]->WindowRect(), second = windows[1]->WindowRect();
  EXPECT_FALSE(first.intersects(second)) << first.x() << "," << first.y() << " " << second.x() << "," << second.y();
  for (PlainWindow* w : windows) {
    w->Close(1);
    uicore::ProcessEvents(20);
    delete w;
  }
}

// The shadow lies outside the window (a framed one or a pop-up menu), over
// what is below it (here white), leaves the window's own place and size
// alone and goes with the window.
class ShadowOnX : public ::testing::TestWithParam<uicore::HostKind> {};

INSTANTIATE_TEST_SUITE_P(Kinds, ShadowOnX, ::testing::Values(uicore::HostKind::Normal, uicore::HostKind::Popup));

TEST_P(ShadowOnX, IsDrawnOutsideTheWindowAndGoesWithIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
  qputenv("QT_QPA_PLATFORM", "xcb");
  uicore::EnsureApplication();
  QWidget backdrop(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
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

  w->Close(1);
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

