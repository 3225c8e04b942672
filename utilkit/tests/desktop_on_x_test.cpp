// Windows, the clipboard and screen capture on an X server of the test
// program's own (Xvfb, 1600 x 1000), with windows made through Xlib.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "private_x_server.h"
#include "system/uk_system.h"
#include "temp_dir.h"
#include "windows/uk_windows.h"

// Xlib's macros (None, Status, Above) clash with Qt and GoogleTest: last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Passed to posix_spawn so that the clipboard reader inherits DISPLAY and YC_TEST_CLIPBOARD_OUT.
extern char** environ;

namespace {

// Window ids travel as HWND by casting through uintptr_t, the same form in which the tests pass
// them to the library.
HWND H(::Window w) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(w)); }

class DesktopOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    // Plain Xlib windows placed where the test says, and the calls' path where
    // no window manager runs.
    if (yctest::UsePrivateDisplay(yctest::WindowManager::Absent).empty()) GTEST_SKIP() << "Xvfb could not be started";
    // The test's own connection, separate from the library's; TearDown closes it.
    display_ = XOpenDisplay(nullptr);
    ASSERT_TRUE(display_);
  }
  void TearDown() override {
    if (!display_) return;
    // Only top-level windows are recorded in made_. Children go away with the parent they were
    // made in.
    for (::Window w : made_) XDestroyWindow(display_, w);
    XCloseDisplay(display_);
  }

  // A window with a caption, a class and a background colour (0xRRGGBB).
  ::Window Make(::Window parent, const std::string& caption, const std::string& className, int x, int y, int w,
                int h, unsigned long colour = 0x808080, bool map = true) {
    ::Window window = XCreateSimpleWindow(display_, parent ? parent : DefaultRootWindow(display_), x, y, unsigned(w),
                                          unsigned(h), 0, 0, colour);
    if (!caption.empty()) {
      // The caption is stored as UTF-8 _NET_WM_NAME in format 8, so its length counts bytes.
      XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False),
                      XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(caption.data()), int(caption.size()));
    }
    if (!className.empty()) {
      // The same string serves as both res_name and res_class.
      XClassHint hint{const_cast<char*>(className.c_str()), const_cast<char*>(className.c_str())};
      XSetClassHint(display_, window, &hint);
    }
    if (map) XMapWindow(display_, window);
    // XSync makes the server hold the window before the library looks for it over its own
    // connection.
    XSync(display_, False);
    if (!parent) made_.push_back(window);
    return window;
  }

  std::vector<unsigned long> Property(::Window w, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // Reads at most 64 items, and accepts only format 32 data.
    if (XGetWindowProperty(display_, w, XInternAtom(display_, name, False), 0, 64, False, type, &actual, &format,
                           &count, &after, &data) == Success &&
        data && format == 32)
      // Xlib hands 32-bit items over as longs, sign-extended.
      for (unsigned long i = 0; i < count; ++i) values.push_back(reinterpret_cast<unsigned long*>(data)[i] & 0xFFFFFFFFul);
    // Freed whenever Xlib returned data, even of the wrong format.
    if (data) XFree(data);
    return values;
  }
  bool IsAbove(::Window w) {
    const Atom above = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
    for (unsigned long a : Property(w, "_NET_WM_STATE", XA_ATOM))
      if (a == above) return true;
    return false;
  }

  Display* display_ = nullptr;
  std::vector<::Window> made_;
};

TEST_F(DesktopOnX, ChildListsAndSearchesWalkTheWholeTree) {
  // The tree: top holds panel and longOne, and panel holds ok and the unmapped hidden.
  const ::Window top = Make(0, "云手机: AC01", "MainForm", 10, 10, 400, 300);
  const ::Window panel = Make(top, "面板", "Panel", 0, 0, 200, 200);
  const ::Window ok = Make(panel, "确定", "Button", 5, 5, 50, 20);
  const ::Window hidden = Make(panel, "Hidden", "Button", 60, 5, 50, 20, 0x808080, false);
  const std::string longCaption = std::string(300, 'x');
  const ::Window longOne = Make(top, longCaption, "Label", 250, 0, 50, 20);

  // The 999 entry shows that the call clears the vector before filling it.
  std::vector<HWND> all{H(999)};
  // Depth first: each child is followed by its own subtree, so panel, ok and hidden come before
  // longOne.
  ASSERT_EQ(UK_GetChildWindow(H(top), all), 1);
  // A reused vector holds no stale handles.
  EXPECT_EQ(all, (std::vector<HWND>{H(panel), H(ok), H(hidden), H(longOne)}));
  std::vector<HWND> direct{H(999)}, visible{H(999)};
  ASSERT_EQ(UK_GetChildWindowFirst(H(top), direct), 1);
  // Lists direct children only.
  EXPECT_EQ(direct, (std::vector<HWND>{H(panel), H(longOne)}));
  ASSERT_EQ(UK_GetChildVisibleWindow(H(top), visible), 1);
  // Skips the unmapped hidden window but keeps the mapped windows below panel.
  EXPECT_EQ(visible, (std::vector<HWND>{H(panel), H(ok), H(longOne)}));

  EXPECT_EQ(UK_NameGetChildWindow(H(top), u"确定"), H(ok));
  EXPECT_EQ(UK_NameGetChildWindow(H(top), u"hidden"), nullptr) << "case counts";
  EXPECT_EQ(UK_ClassGetChildWindow(H(top), u"Button"), H(ok));
  // The name and class search still finds unmapped windows.
  EXPECT_EQ(UK_NameAndClassGetChildWindow(H(top), u"Hidden", u"Button"), H(hidden));
  EXPECT_EQ(UK_NameAndClassGetChildWindow(H(top), u"确定", u"Label"), nullptr);
  // Only the first 255 characters of a caption are compared.
  EXPECT_EQ(UK_NameGetChildWindow(H(top), CString::FromUtf8(longCaption.substr(0, 255))), H(longOne));
  EXPECT_EQ(UK_NameGetChildWindow(H(top), CString::FromUtf8(longCaption)), nullptr);

  // The owner's program comes from the window's _NET_WM_PID.
  const long pid = getpid();
  // Format-32 data is handed to Xlib as longs, so the pid is kept in a long.
  XChangeProperty(display_, top, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XSync(display_, False);
  EXPECT_EQ(UK_GetWindowPath(H(top)), CString::FromUtf8(std::filesystem::read_symlink("/proc/self/exe").string()));
  // The panel carries no _NET_WM_PID, so it gets an empty path.
  EXPECT_EQ(UK_GetWindowPath(H(panel)), CString()) << "no owner named";

  EXPECT_EQ(UK_GetWindowName(H(top)), CString(u"云手机: AC01"));
  EXPECT_EQ(UK_GetClassName(H(top)), CString(u"MainForm"));
  EXPECT_EQ(UK_GetWindowName(nullptr), CString());

  const ::Window gone = Make(0, "gone", "Gone", 0, 0, 10, 10);
  // The id now names no window, and every call below must return 0 or an empty result for it.
  XDestroyWindow(display_, gone);
  XSync(display_, False);
  std::vector<HWND> none{H(999)};
  EXPECT_EQ(UK_GetChildWindow(H(gone), none), 0);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(UK_GetWindowName(H(gone)), CString());
  EXPECT_EQ(UK_SetWindowAlpha(H(gone), 10), 0);
  EXPECT_EQ(UK_GetChildWindow(nullptr, none), 0);
}

TEST_F(DesktopOnX, ParentChainRunsThroughAFrame) {
  // The frame has no caption or class; client is reparented into it the way a window manager puts
  // a decoration around a client window.
  const ::Window frame = Make(0, "", "", 100, 100, 300, 300);
  const ::Window client = Make(0, "客户", "Client", 0, 0, 280, 260);
  XReparentWindow(display_, client, frame, 10, 30);
  XSync(display_, False);
  const ::Window other = Make(0, "other", "Other", 0, 0, 10, 10);
  // A window counts as its own child, and the root is an ancestor of every window.
  EXPECT_EQ(UK_IsChildFromParent(H(client), H(client)), 1);
  EXPECT_EQ(UK_IsChildFromParent(H(client), H(frame)), 1);
  EXPECT_EQ(UK_IsChildFromParent(H(client), H(DefaultRootWindow(display_))), 1);
  // The relation goes one way only: a frame is not a child of its client.
  EXPECT_EQ(UK_IsChildFromParent(H(frame), H(client)), 0);
  EXPECT_EQ(UK_IsChildFromParent(H(client), H(other)), 0);
  EXPECT_EQ(UK_IsChildFromParent(nullptr, H(frame)), 0);
}

TEST_F(DesktopOnX, PlacingOpacityAndTopmost) {
  const ::Window w = Make(0, "place", "Place", 0, 0, 301, 201);
  const Atom fullscreen = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
  // Fullscreen is set first, so the state changes below can be checked to leave it in place.
  XChangeProperty(display_, w, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&fullscreen), 1);
  XSync(display_, False);

  const struct {
    int alpha;
    int result;
    unsigned long opacity;
  } alphas[] = {{255, 1, 0xFFFFFFFFul}, {128, 1, 0x80808080ul}, {0, 1, 0}, {256, 0, 0}, {-1, 0, 0}};
  for (const auto& a : alphas) {
    EXPECT_EQ(UK_SetWindowAlpha(H(w), a.alpha), a.result) << a.alpha;
    if (a.result) {
      EXPECT_EQ(Property(w, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL), std::vector<unsigned long>{a.opacity});
    }
  }
  // A refused alpha leaves the last one.
  EXPECT_EQ(Property(w, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL), std::vector<unsigned long>{0});

  EXPECT_EQ(UK_SetWindowPos(H(w), CPoint(40, 50)), 1);
  // Moving the window also adds _NET_WM_STATE_ABOVE; resizing it below removes that state again.
  EXPECT_TRUE(IsAbove(w));
  EXPECT_EQ(UK_SetWindowSize(H(w), tagSIZE{321, 221}), 1);
  EXPECT_FALSE(IsAbove(w));
  // Other states stay.
  EXPECT_EQ(Property(w, "_NET_WM_STATE", XA_ATOM), std::vector<unsigned long>{fullscreen});
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, w, &attributes);
  EXPECT_EQ(attributes.x, 40);
  EXPECT_EQ(attributes.width, 321);

  EXPECT_EQ(UK_CenterWindow(H(w), nullptr), 1);
  XSync(display_, False);
  XGetWindowAttributes(display_, w, &attributes);
  // A 321 x 221 window centred on the 1600 x 1000 screen: x = 800 - 321/2 = 800 - 160 = 640, and y
  // = 500 - 221/2 = 500 - 110 = 390, using integer halves.
  EXPECT_EQ(attributes.x, 800 - 160);
  EXPECT_EQ(attributes.y, 500 - 110);
  const ::Window reference = Make(0, "ref", "Ref", 100, 100, 200, 100);
  EXPECT_EQ(UK_CenterWindow(H(w), H(reference)), 1);
  XSync(display_, False);
  XGetWindowAttributes(display_, w, &attributes);
  // The reference window (100,100) 200 x 100 has its centre at (200,150), so x = 200 - 160 = 40
  // and y = 150 - 110 = 40.
  EXPECT_EQ(attributes.x, 200 - 160);
  EXPECT_EQ(attributes.y, 150 - 110);

  EXPECT_EQ(UK_SetWindowActive(H(w)), 1);
  EXPECT_EQ(UK_GetActiveWindow(), H(w));
  // The unary plus turns the captureless lambdas into plain function pointers, so all three fit
  // one initializer list.
  for (auto call : {+[] { return UK_SetWindowActive(nullptr); }, +[] { return UK_CenterWindow(nullptr, nullptr); },
                    +[] { return UK_SetWindowPos(nullptr, CPoint()); }})
    EXPECT_EQ(call(), 0);
}

TEST_F(DesktopOnX, CaptureOfAKnownColourAndOfARectangleHalfOffTheScreen) {
  // Fills the screen's bottom-right corner, from 1400..1600 across and 800..1000 down.
  Make(0, "red", "Red", 1400, 800, 200, 200, 0xFF0000);
  Make(0, "blue", "Blue", 100, 100, 60, 40, 0x0000FF);
  const tagSIZE screen = UK_GetScreenSize();
  EXPECT_EQ(screen.cx, 1600);
  EXPECT_EQ(screen.cy, 1000);

  yctest::TempDir dir;
  const std::string blue = dir.file("a/b/blue.png");
  // Neither a/ nor a/b/ exists yet; the capture has to make them.
  ASSERT_EQ(UK_CaptureScreen(CRect(100, 100, 160, 140), CString::FromUtf8(blue)), 1);
  QImage image(QString::fromStdString(blue));
  ASSERT_EQ(image.size(), QSize(60, 40));
  // The background 0x0000FF (0xRRGGBB) reads back as pure blue.
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(59, 39), qRgb(0, 0, 255));
  EXPECT_EQ(UK_GetImageSize(CString::FromUtf8(blue)).cx, 60);

  const std::string half = dir.file("half.bmp");
  // Image pixel (x,y) shows screen point (1500+x, 900+y). Columns and rows from 100 on lie off the
  // screen, so they are black.
  ASSERT_EQ(UK_CaptureScreen(CRect(1500, 900, 1700, 1100), CString::FromUtf8(half)), 1);
  image = QImage(QString::fromStdString(half));
  ASSERT_EQ(image.size(), QSize(200, 200));
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(99, 99), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(100, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(0, 100), qRgb(0, 0, 0));

  // GIF is written too, whatever the extension's case.
  const std::string gif = dir.file("half.GIF");
  ASSERT_EQ(UK_CaptureScreen(CRect(1500, 900, 1700, 1100), CString::FromUtf8(gif)), 1);
  EXPECT_EQ(yctest::ReadFile(gif).substr(0, 3), "GIF");
  // The format is named explicitly when reading the file back.
  image = QImage(QString::fromStdString(gif), "gif");
  ASSERT_EQ(image.size(), QSize(200, 200));
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(99, 99), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(199, 199), qRgb(0, 0, 0));

  const struct {
    CRect rect;
    const char* name;
  } refused[] = {{CRect(10, 10, 5, 20), "inverted/x.png"},
                 {CRect(10, 10, 10, 20), "empty/x.png"},
                 {CRect(0, 0, 1601, 10), "wide/x.png"},
                 {CRect(0, 0, 10, 10), "unknown-type/x.nosuchformat"}};
  // Refused in turn: an inverted rectangle, a zero width, a width of 1601 (wider than the screen)
  // and an extension with no image writer.
  for (const auto& r : refused)
    EXPECT_EQ(UK_CaptureScreen(r.rect, CString::FromUtf8(dir.file(r.name))), 0) << r.name;
  // The inverted rectangle is refused before any folder is made.
  EXPECT_FALSE(std::filesystem::exists(dir.file("inverted")));
  EXPECT_EQ(UK_GetImageSize(CString::FromUtf8(dir.file("missing.png"))).cx, 0);
}

// The second process of the clipboard test: writes what it reads.
TEST(ClipboardReader, DISABLED_WritesTheClipboard) {
  // Runs only in the child started below, through the gtest filter; it writes "result:text".
  CString text;
  const int result = UK_GetClipboard(text);
  yctest::WriteFile(std::getenv("YC_TEST_CLIPBOARD_OUT"), std::to_string(result) + ":" + text.ToUtf8());
}

TEST_F(DesktopOnX, ClipboardTextReachesAnotherProcess) {
  yctest::TempDir dir;
  auto readInAnotherProcess = [&] {
    setenv("YC_TEST_CLIPBOARD_OUT", dir.file("read").c_str(), 1);
    // Starts this same test binary again, running only the disabled reader test.
    const char* argv[] = {"/proc/self/exe", "--gtest_also_run_disabled_tests",
                          "--gtest_filter=ClipboardReader.DISABLED_WritesTheClipboard", nullptr};
    pid_t pid = -1;
    // If the spawn fails, the empty string makes the comparisons below fail.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return std::string();
    waitpid(pid, nullptr, 0);
    return yctest::ReadFile(dir.file("read"));
  };
  CString text = u"stale";
  // The fresh X server has no clipboard owner, so the call returns 0 and clears the stale text.
  EXPECT_EQ(UK_GetClipboard(text), 0) << "nobody owns the clipboard yet";
  EXPECT_EQ(text, CString());

  ASSERT_EQ(UK_SetClipboard(u"中文"), 1);
  EXPECT_EQ(readInAnotherProcess(), "1:中文");
  ASSERT_EQ(UK_GetClipboard(text), 1);
  EXPECT_EQ(text, CString(u"中文"));

  // Large texts go through the server in one piece as well.
  const std::string big(300000, 'y');
  ASSERT_EQ(UK_SetClipboard(CString::FromUtf8(big)), 1);
  // 300000 bytes, far more than a single property transfer carries.
  EXPECT_EQ(readInAnotherProcess(), "1:" + big);
}

}  // namespace
