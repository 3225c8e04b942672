// Another program finds a window by its class and title on the X server,
// walking the tree from the root as the original's lookup does; WM_CLASS
// also names the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QByteArray>

#include "uicore/dispatch.h"
#include "uicore/testhook.h"
#include "uicore/window.h"
#include "uicore/window_placement.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class PlainWindow : public uicore::Window {};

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

// WM_CLASS: the window's class as the instance, and the program.
struct ClassHint {
  std::string instance, program;
};

ClassHint ClassOf(Display* d, ::Window w) {
  XClassHint hint;
  ClassHint out;
  if (!XGetClassHint(d, w, &hint)) return out;
  if (hint.res_name) out.instance = hint.res_name;
  if (hint.res_class) out.program = hint.res_class;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return out;
}

// The window of that class (WM_CLASS's instance) and title; 0 when none.
::Window Find(Display* d, ::Window w, const std::string& cls, const std::string& title, int depth = 0) {
  if (ClassOf(d, w).instance == cls && NetWmName(d, w) == title) return w;
  if (depth > 3) return 0;
  ::Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return 0;
  ::Window found = 0;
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
  ::Window found = 0;
  for (int i = 0; i < 50 && !found; ++i) {
    found = Find(d, DefaultRootWindow(d), "MainForm", "云手机: AC0001");
    if (!found) uicore::ProcessEvents(50);
  }
  ASSERT_NE(found, 0u);
  // The class part names the program, as a launcher's StartupWMClass does.
  EXPECT_EQ(ClassOf(d, found).program, "uicore_x11_test");
  EXPECT_EQ(Find(d, DefaultRootWindow(d), "MainForm", "云手机: AC0002"), 0u);
  XCloseDisplay(d);
  w->Close(uicore::kIdOk);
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
    w->Close(uicore::kIdOk);
    uicore::ProcessEvents(20);
    delete w;
  }
}
