// UK_GetIAccInfo against a real Qt window, over an accessibility bus that
// the test starts itself: a private session bus (which starts the AT-SPI
// bus launcher and registry on demand) and a private Xvfb.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "private_x_server.h"
#include "windows/uk_windows.h"

// Passed to posix_spawnp so that each child sees the variables that SetUp sets with setenv.
extern char** environ;

namespace {

constexpr const char* kTitle = "辅助功能测试";

// A process in a group of its own, ended with everything it started.
pid_t SpawnGroup(const std::vector<std::string>& args, int stdoutFd = -1) {
  // The pointers borrow the strings in `args`, which outlive the spawn call. The null entry that
  // ends the list is required by posix_spawnp.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // SETPGROUP with group 0 makes the child lead a new group whose id is its pid. That is what lets
  // EndGroup reach, through -pid, the bus launcher and registry that the bus starts.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  // The child's stderr goes to /dev/null, while stdout goes to `stdoutFd` only when one is given.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // Searches PATH for the program. On failure the result is -1, which the ASSERT_GT checks in
  // SetUp catch.
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

void EndGroup(pid_t pid) {
  if (pid <= 0) return;
  // A negative pid signals the whole group; waitpid then reaps only the leader.
  kill(-pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

class AccessibilityOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (yctest::UsePrivateDisplay().empty()) GTEST_SKIP() << "Xvfb could not be started";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    // --print-address=1 makes the daemon write its address to fd 1, which here is the pipe's write
    // end.
    bus_ = SpawnGroup({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, out[1]);
    // The parent's copy of the write end is closed so that the read loop sees end of file if the
    // daemon exits without printing, instead of blocking.
    close(out[1]);
    ASSERT_GT(bus_, 0);
    std::string address;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') address += c;
    close(out[0]);
    ASSERT_FALSE(address.empty()) << "no session bus";
    // Set before the window program starts, so that it joins this private bus and not the user's.
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // Makes Qt expose its widgets over AT-SPI whatever the desktop's own setting.
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    window_ = SpawnGroup({A11Y_WINDOW_PROGRAM, kTitle});
    ASSERT_GT(window_, 0);
  }
  void TearDown() override {
    EndGroup(window_);
    EndGroup(bus_);
  }

  // The Qt window on the X server, once it is there.
  HWND FindWindow() {
    // The X root window id, cast to HWND, is where the search by title starts.
    const HWND root = reinterpret_cast<HWND>(static_cast<uintptr_t>(RootWindowId()));
    // 300 tries of 50 ms each allow the window up to 15 seconds to appear.
    for (int i = 0; i < 300; ++i) {
      if (HWND w = UK_NameGetChildWindow(root, CString::FromUtf8(kTitle))) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
  }
  static unsigned long RootWindowId();

  pid_t bus_ = -1, window_ = -1;
};

const tagIAccInfo* Named(const std::vector<tagIAccInfo>& all, const char16_t* name) {
  for (const tagIAccInfo& info : all)
    if (info.name == CString(name)) return &info;
  return nullptr;
}

TEST_F(AccessibilityOnX, ListsTheWindowsObjectsWithTheirDescendantsOnRequest) {
  const HWND window = FindWindow();
  ASSERT_TRUE(window) << "the Qt window did not appear";
  std::vector<tagIAccInfo> all;
  // The application registers on the bus a little after its window shows.
  for (int i = 0; i < 200 && !Named(all, u"记住密码"); ++i) {
    // A last argument of 1 asks for descendants too; the check box sits inside the group box, so
    // it appears only then.
    UK_GetIAccInfo(window, all, 1);
    if (!Named(all, u"记住密码")) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(Named(all, u"记住密码")) << all.size() << " objects";
  const tagIAccInfo* button = Named(all, u"确定");
  ASSERT_TRUE(button);
  // a11y_window places its window at x = 200, so the button's left edge lies at or past it.
  EXPECT_GE(button->location.left, 200);
  EXPECT_GT(button->location.right, button->location.left);
  EXPECT_NE(button->state.Find(u"enabled"), -1) << button->state.ToUtf8();
  const tagIAccInfo* edit = Named(all, u"账号");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->value, CString(u"值123"));
  // A descendant follows its own parent.
  for (size_t i = 1; i < all.size(); ++i) {
    if (all[i].name == CString(u"记住密码")) {
      EXPECT_EQ(all[i - 1].name, CString(u"选项"));
    }
  }

  // Seeded with one entry to show that the call replaces the vector's contents rather than
  // appending to them.
  std::vector<tagIAccInfo> first{tagIAccInfo{}};
  // With 0, only direct children are listed: the group box appears, but its check box does not.
  ASSERT_EQ(UK_GetIAccInfo(window, first, 0), 1);
  EXPECT_TRUE(Named(first, u"选项"));
  EXPECT_FALSE(Named(first, u"记住密码"));
  EXPECT_LT(first.size(), all.size());

  std::vector<tagIAccInfo> none{tagIAccInfo{}};
  // A null window returns 0 and still empties the vector.
  EXPECT_EQ(UK_GetIAccInfo(nullptr, none, 1), 0);
  EXPECT_TRUE(none.empty());
}

}  // namespace

// Xlib after GoogleTest: its macros clash.
#include <X11/Xlib.h>

// Opens a connection of its own to the display named by the environment, only to read the root id.
unsigned long AccessibilityOnX::RootWindowId() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0;
  const unsigned long root = DefaultRootWindow(d);
  XCloseDisplay(d);
  return root;
}
