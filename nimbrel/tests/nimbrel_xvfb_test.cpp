// Nimbrel as a user meets it, on a real X server against a cloudsim child:
// the login window shows, typing the demo account and pressing "登录" logs
// in and reaches the main window, whose tiles get previews and open the
// phone in Skylet, a click on Skylet's picture reaches the simulated phone,
// the program ends cleanly, and its viewers end with it however it ends.
// Each test runs its own Xvfb, so no other test moves its mouse.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cloudsim_harness.h"
#include "installed_programs.h"
#include "private_x_server.h"
#include "temp_dir.h"


namespace {

namespace fs = std::filesystem;

std::string g_display;

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(("DISPLAY=" + g_display + " " + command).c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

void InstallInto(const fs::path& folder) { yctest::InstallNimbrel(std::getenv("YC_DIST_DIR"), folder); }

// Starts `program` on the test's X server, or on `display`.
pid_t Start(const fs::path& program, std::vector<std::string> settings, const std::string& display = {}) {
  // One client per user: each test's clients have a lock folder of their own,
  // as tests run side by side.
  static const yctest::TempDir runtime;
  settings.insert(settings.begin(), "XDG_RUNTIME_DIR=" + runtime.path().string());
  settings.insert(settings.begin(), "DISPLAY=" + (display.empty() ? g_display : display));
  return yctest::StartInstalled(program, settings);
}

// The exit status, or -1 when the program is still running after `seconds`.
int WaitForExit(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

// Generous: on a loaded machine the program may take long to come up.
std::string FindWindow(const std::string& title) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string id = Shell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -n1");
    if (!id.empty()) return id.substr(0, id.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// A modal window must be gone before its owner takes clicks again.
bool WaitUntilGone(const std::string& title) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Shell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

struct Point {
  int x = 0, y = 0;
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

Rect WindowRect(const std::string& window) {
  const std::string geometry = Shell("xdotool getwindowgeometry --shell " + window);
  Rect r;
  const size_t at = geometry.find("X=");
  if (at == std::string::npos ||
      sscanf(geometry.c_str() + at, "X=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &r.x, &r.y, &r.width, &r.height) != 4)
    return {};
  return r;
}

Point WindowOrigin(const std::string& window) {
  const Rect r = WindowRect(window);
  return {r.x, r.y};
}

// True once the program showing `window` takes input again: what it is
// given while it is blocked in a call it drops, as the user saw it busy.
bool Answers(const std::string& window) { return yctest::WindowAnswers(g_display, window); }

// A click of `button` at a place of the window, given from its top-left
// corner, once its program answers: a click is acted on the first time.
void ClickIn(const std::string& window, const Point& p, int button = 1) {
  EXPECT_TRUE(Answers(window)) << "window " << window << " does not answer";
  const Point origin = WindowOrigin(window);
  yctest::ClickOnScreen(g_display, origin.x + p.x, origin.y + p.y, button);
}

// The lines of a command's output.
std::vector<std::string> SplitLines(const std::string& out) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(out.substr(at, end - at));
  return lines;
}

// Every visible window whose title is exactly `title`.
std::vector<std::string> WindowsTitled(const std::string& title) {
  return SplitLines(Shell("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null"));
}

// Every visible window of the class (WM_CLASS's instance) `className`.
std::vector<std::string> WindowsOfClass(const std::string& className) {
  return SplitLines(Shell("xdotool search --onlyvisible --classname '^" + className + "$' 2>/dev/null"));
}

// The lines of the phones' input log for `phone` and of `kind`, oldest first.
std::vector<Json::Value> PhoneInput(const std::string& log, const std::string& phone, const std::string& kind) {
  std::vector<Json::Value> entries;
  std::ifstream in(log);
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  for (std::string line; std::getline(in, line);) {
    Json::Value entry;
    if (reader->parse(line.data(), line.data() + line.size(), &entry, nullptr) && entry.isObject() &&
        entry["phone"] == phone && entry["kind"] == kind)
      entries.push_back(entry);
  }
  return entries;
}

// Ends, as the test ends, every program still running from the test's own
// installation (Nimbrel and the Skylet it started), so that a test that
// failed half-way leaves none of them behind.
class InstalledProgramsGuard {
 public:
  explicit InstalledProgramsGuard(fs::path folder) : folder_(std::move(folder)) {}
  InstalledProgramsGuard(const InstalledProgramsGuard&) = delete;
  InstalledProgramsGuard& operator=(const InstalledProgramsGuard&) = delete;
  ~InstalledProgramsGuard() {
    const std::string prefix = folder_.string() + "/";
    std::error_code error;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
      std::error_code unreadable;
      const std::string exe = fs::read_symlink(process.path() / "exe", unreadable).string();
      if (unreadable || exe.rfind(prefix, 0) != 0) continue;
      const pid_t pid = static_cast<pid_t>(std::atoi(process.path().filename().c_str()));
      if (pid <= 0 || kill(pid, SIGKILL) != 0) continue;
      waitpid(pid, nullptr, 0);  // our own child is reaped; for any other this returns at once
    }
  }

 private:
  fs::path folder_;
};

// The processes running `program`.
int ProcessesOf(const fs::path& program) {
  int running = 0;
  std::error_code error;
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
    std::error_code unreadable;
    if (fs::read_symlink(process.path() / "exe", unreadable) == program) ++running;
  }
  return running;
}

// Waits, generously, until `done` holds.
template <typename Check>
bool Eventually(Check done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// The managed windows from bottom to top, as the window manager stacks them.
std::vector<unsigned long> StackingOrder() {
  std::vector<unsigned long> windows;
  const std::string out = Shell("xprop -root _NET_CLIENT_LIST_STACKING");
  for (size_t at = out.find("0x"); at != std::string::npos; at = out.find("0x", at + 2))
    windows.push_back(std::stoul(out.substr(at), nullptr, 16));
  return windows;
}

// True when `above` is stacked over `below`; both must be managed.
bool StackedAbove(const std::string& above, const std::string& below) {
  const std::vector<unsigned long> order = StackingOrder();
  const auto top = std::find(order.begin(), order.end(), std::stoul(above));
  const auto bottom = std::find(order.begin(), order.end(), std::stoul(below));
  return top != order.end() && bottom != order.end() && top > bottom;
}

void Screenshot(const std::string& name) {
  if (const char* screens = std::getenv("YC_SCREENS_DIR")) {
    fs::create_directories(screens);
    Shell("import -window root " + std::string(screens) + "/" + name + ".png");
  }
}

// Fills the login window with the demo account and presses "登录".
void LogInAsDemo(const std::string& window) {
  ClickIn(window, {500, 145});
  Shell("xdotool type --delay 20 demo");
  ClickIn(window, {500, 189});
  Shell("xdotool type --delay 20 demo123");
  ClickIn(window, {500, 233});
}

// Starts the installed Nimbrel with `settings` and logs in as demo;
// `mainWindow` is then the main window.
void StartLoggedIn(const yctest::TempDir& app, const std::vector<std::string>& settings, pid_t& pid,
                   std::string& mainWindow) {
  pid = Start(app.path() / "Nimbrel", settings);
  ASSERT_GT(pid, 0);
  const std::string login = FindWindow("登录曜川云手机");
  if (login.empty()) kill(pid, SIGKILL);
  ASSERT_FALSE(login.empty()) << yctest::ReadFile(app.file("output.log"));
  LogInAsDemo(login);
  mainWindow = FindWindow("曜川云手机");
  if (mainWindow.empty()) kill(pid, SIGKILL);
  ASSERT_FALSE(mainWindow.empty()) << yctest::ReadFile(app.file("output.log"));
  // The window manager may still be placing the new window: clicks are
  // aimed from its corner, so wait until that corner stays put.
  Rect last = WindowRect(mainWindow);
  Eventually(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const Rect now = WindowRect(mainWindow);
        const bool settled = now.x == last.x && now.y == last.y && now.width == last.width && now.height == last.height;
        last = now;
        return settled;
      },
      5);
}

// The suite's log of the programs run with YC_SYSROOT at the test's "root",
// both its files.
std::string FailureLog(const yctest::TempDir& app) {
  const std::string file = app.file("root") + "/home/.local/state/yaochuan/yaochuan.log";
  return yctest::ReadFile(file + ".1") + yctest::ReadFile(file);
}

// Whatever failed in the run, its log never holds a secret: the password
// typed, a token the clients sent the service, the storage secret of the
// installed settings, or a query, where a signed address carries its
// signature.
void ExpectNoSecretInTheLog(const yctest::TempDir& app, const cloudsim::testing::ChildCloudSim& sim) {
  const std::string log = FailureLog(app);
  std::set<std::string> secrets = {"demo123"};
  std::ifstream settings(app.file("Service.ini"));
  for (std::string line; std::getline(settings, line);)
    if (line.rfind("AccessKeySecret=", 0) == 0) secrets.insert(line.substr(line.find('=') + 1));
  for (const Json::Value& request : sim.admin().Log())
    for (const Json::Value& header : request["headers"]) {
      std::string name = header[0].asString();
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      if (name == "access-token" || name == "api-auth" || name == "authorization") secrets.insert(header[1].asString());
    }
  EXPECT_GE(secrets.size(), 4u) << "the password, the storage secret and the two tokens";
  for (const std::string& secret : secrets) {
    if (!secret.empty()) {
      EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in the log:\n" << log;
    }
  }
  for (const char* query : {"?", "Signature", "OSSAccessKeyId", "Expires"})
    EXPECT_EQ(log.find(query), std::string::npos) << query << " in the log:\n" << log;
}

// The middle of the first tile's picture in the main window.
constexpr int kFirstTileX = 380;
constexpr int kFirstTileY = 250;
// The second tile, one large tile and its gap to the right.
constexpr int kSecondTileX = kFirstTileX + 214 + 20;
// The check box of the first group in the tree.
constexpr int kFirstGroupCheckX = 29;
constexpr int kFirstGroupCheckY = 147;

class NimbrelOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (x_.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    g_display = x_.display();
  }
  yctest::PrivateXServer x_;
};

TEST_F(NimbrelOnX, PasswordLoginReachesTheMainWindowTurn) {
  cloudsim::testing::ChildCloudSim sim({"--no-streams"});
  ASSERT_TRUE(sim.ok()) << sim.error();

  yctest::TempDir app;
  InstallInto(app.path());
  const InstalledProgramsGuard programs(app.path());
  fs::create_directories(app.path() / "cache");
  yctest::WriteFile(app.path() / "cache" / "stale.png", "left by an earlier run");

  const pid_t pid = Start(app.path() / "Nimbrel", {"YC_SYSROOT=" + app.file("root"),
                                                   "YC_SERVICE_URL=" + sim.base_url()});
  ASSERT_GT(pid, 0);
  const std::string window = FindWindow("登录曜川云手机");
  if (window.empty()) kill(pid, SIGKILL);
  ASSERT_FALSE(window.empty()) << "no login window on " << g_display << "; program output:\n"
                               << yctest::ReadFile(app.file("output.log"));
  EXPECT_FALSE(fs::exists(app.path() / "cache"));

  // Places in the layout: the account box, the password box, "登录".
  ClickIn(window, {500, 145});
  Shell("xdotool type --delay 20 demo");
  ClickIn(window, {500, 189});
  Shell("xdotool type --delay 20 demo123");
  if (const char* screens = std::getenv("YC_SCREENS_DIR")) {
    fs::create_directories(screens);
    Shell("import -window root " + std::string(screens) + "/nimbrel_xvfb_login.png");
  }
  // Enter in the password box logs in.
  Shell("xdotool key Return");

  // The login closed with 1 and the session went on to the main window,
  // which Esc leaves open; closing it ends the session and the program
  // releases everything and exits.
  const std::string mainWindow = FindWindow("曜川云手机");
  ASSERT_FALSE(mainWindow.empty()) << "no main window";
  ClickIn(mainWindow, {600, 22});
  Shell("xdotool key Escape");
  // Once the window answers again, the key has been handled.
  EXPECT_TRUE(Answers(mainWindow));
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "Esc ended the program";
  EXPECT_EQ(WindowsTitled("曜川云手机").size(), 1u);
  ClickIn(mainWindow, {1127, 22});
  const int status = WaitForExit(pid, 15);
  if (status < 0) kill(pid, SIGKILL);
  EXPECT_EQ(status, 0);

  const Json::Value log = sim.admin().Log();
  bool loggedIn = false;
  for (const Json::Value& request : log)
    if (request["path"].asString() == "/api/Login/index" && request["body"].asString().find("\"demo\"") != std::string::npos)
      loggedIn = request["status"].asInt() == 200;
  EXPECT_TRUE(loggedIn);
  EXPECT_FALSE(fs::exists(app.path() / "cache"));
  struct stat st {};
  ASSERT_EQ(stat(app.file("Config.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(yctest::ReadFile(app.file("Config.ini")).find("Rememb=0"), std::string::npos);
}

TEST_F(NimbrelOnX, EndsAtOnceWhileAQrDownloadIsStillRunning) {
  cloudsim::testing::ChildCloudSim sim({"--no-streams", "--wechat-polls", "1000"});
  ASSERT_TRUE(sim.ok()) << sim.error();
  yctest::TempDir app;
  InstallInto(app.path());
  const InstalledProgramsGuard programs(app.path());
  const pid_t pid = Start(app.path() / "Nimbrel", {"YC_SYSROOT=" + app.file("root"),
                                                   "YC_SERVICE_URL=" + sim.base_url()});
  ASSERT_GT(pid, 0);
  const std::string window = FindWindow("登录曜川云手机");
  if (window.empty()) kill(pid, SIGKILL);
  ASSERT_FALSE(window.empty()) << yctest::ReadFile(app.file("output.log"));

  // The QR's download is held back; the window's own request is answered.
  Json::Value delay;
  delay["kind"] = "delay";
  delay["ms"] = 2500;
  delay["path"] = "files/qr/";
  ASSERT_TRUE(sim.admin().ArmFault(delay));
  ClickIn(window, {483, 369});
  const std::string wechat = FindWindow("微信扫码登录");
  ASSERT_FALSE(wechat.empty());
  // Closed while the worker still waits for the picture, then the login window.
  ClickIn(wechat, {641, 18});
  EXPECT_TRUE(WaitUntilGone("微信扫码登录"));
  ClickIn(window, {680, 19});
  const int status = WaitForExit(pid, 20);
  if (status < 0) kill(pid, SIGKILL);
  EXPECT_EQ(status, 0);
}

TEST_F(NimbrelOnX, TilesGetPreviewsAndAClickOpensOneViewerThatReachesThePhone) {
  yctest::TempDir app;
  const std::string inputLog = app.file("phone-input.log");
  cloudsim::testing::ChildCloudSim sim({"--input-log", inputLog});
  ASSERT_TRUE(sim.ok()) << sim.error();
  InstallInto(app.path());
  const InstalledProgramsGuard programs(app.path());
  const fs::path skylet = app.path() / "Skylet" / "Skylet";
  ASSERT_TRUE(fs::exists(skylet)) << "Skylet is not built";
  pid_t pid = -1;
  std::string mainWindow;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(
      app, {"YC_SYSROOT=" + app.file("root"), "YC_SERVICE_URL=" + sim.base_url(), "YC_LOG=1"}, pid, mainWindow));
  // The first screenshot request goes unanswered: the next refresh asks
  // again, and the suite's log keeps the failure.
  Json::Value dropped;
  dropped["kind"] = "drop";
  dropped["path"] = "api/Vcore/vCore";
  dropped["act"] = "command/pad/screenshot";
  dropped["count"] = 1;
  ASSERT_TRUE(sim.admin().ArmFault(dropped));

  // Tiles show the checked phones: check the first group.
  ClickIn(mainWindow, {kFirstGroupCheckX, kFirstGroupCheckY});
  // The refresh timer asks the relay for screenshots and lands the pictures
  // in the preview cache, again and again as the phone's screen changes.
  const fs::path previews = app.path() / "cache" / "phone_preview";
  fs::path preview;
  EXPECT_TRUE(Eventually(
      [&] {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(previews, error))
          if (entry.path().extension() == ".png") preview = entry.path();
        return !preview.empty();
      },
      90))
      << "windows shown: " << Shell("xdotool search --onlyvisible --name '.' getwindowname %@") << "\n"
      << FailureLog(app);
  if (preview.empty()) Screenshot("nimbrel_xvfb_no_preview");
  if (!preview.empty()) {
    const std::string first = yctest::ReadFile(preview);
    EXPECT_TRUE(Eventually([&] { return yctest::ReadFile(preview) != first; }, 90)) << preview << " never changed";
  }
  bool screenshotAsked = false;
  for (const Json::Value& request : sim.admin().Log())
    screenshotAsked = screenshotAsked || request["body"].asString().find("command/pad/screenshot") != std::string::npos ||
                      request["path"].asString().find("screenshot") != std::string::npos;
  EXPECT_TRUE(screenshotAsked);
  if (const char* screens = std::getenv("YC_SCREENS_DIR")) {
    fs::create_directories(screens);
    Shell("import -window root " + std::string(screens) + "/nimbrel_xvfb_main.png");
  }

  // A double click on the first tile's picture opens one viewer.
  ASSERT_TRUE(Answers(mainWindow));
  const Point main = WindowOrigin(mainWindow);
  Shell("xdotool mousemove " + std::to_string(main.x + kFirstTileX) + " " + std::to_string(main.y + kFirstTileY) +
        " click --repeat 2 --delay 80 1");
  std::string viewer;
  Eventually(
      [&] {
        viewer = Shell("xdotool search --onlyvisible --name '^云手机: ' 2>/dev/null | head -n1");
        return !viewer.empty();
      },
      40);
  if (viewer.empty()) kill(pid, SIGKILL);
  ASSERT_FALSE(viewer.empty()) << yctest::ReadFile(app.file("output.log"));
  viewer = viewer.substr(0, viewer.find('\n'));
  const std::string title = Shell("xdotool getwindowname " + viewer);
  ASSERT_EQ(title.rfind("云手机: ", 0), 0u) << title;
  const std::string viewerTitle = title.substr(0, title.find('\n'));
  const std::string code = viewerTitle.substr(std::string("云手机: ").size());

  // The viewer opens over the tiles: moved aside, it leaves the tile free
  // for a second click, which opens no second viewer (counted below, once
  // the viewer has had its turn with the phone).
  Shell("xdotool windowmove " + viewer + " 0 0");
  EXPECT_TRUE(Eventually([&] { return WindowOrigin(viewer).x == 0 && WindowOrigin(viewer).y == 0; }, 20));
  // That click brings the open viewer forward instead.
  Shell("xdotool windowfocus --sync " + mainWindow);
  ClickIn(mainWindow, {kFirstTileX, kFirstTileY});
  EXPECT_TRUE(Eventually([&] { return Shell("xdotool getwindowfocus").rfind(viewer, 0) == 0; }, 20))
      << "the viewer was not brought forward";

  // A second client brings this one forward over the viewer, says that the
  // client runs, ends once that is read and leaves the cache alone.
  const std::vector<std::string> settings{"YC_SYSROOT=" + app.file("root"), "YC_SERVICE_URL=" + sim.base_url()};
  const pid_t again = Start(app.path() / "Nimbrel", settings);
  std::string told;
  Eventually(
      [&] {
        for (const std::string& box : WindowsOfClass("MessageWnd"))
          if (SplitLines(Shell("xdotool getwindowpid " + box)) == std::vector<std::string>{std::to_string(again)})
            told = box;
        return !told.empty();
      },
      40);
  ASSERT_FALSE(told.empty()) << "the second client said nothing";
  EXPECT_EQ(Shell("xdotool getwindowname " + told), "曜川云手机\n");
  EXPECT_TRUE(Eventually([&] { return StackedAbove(mainWindow, viewer); }, 20))
      << "the running client was not brought forward";
  Screenshot("nimbrel_xvfb_second_start");
  Shell("xdotool windowfocus --sync " + told + " key Return");
  EXPECT_EQ(WaitForExit(again, 30), 0);
  EXPECT_NE(yctest::ReadFile(app.file("output.log")).find("曜川云手机已在运行，已为您切换到它的窗口。"), std::string::npos);
  EXPECT_TRUE(fs::exists(preview)) << "the running client's cache was deleted";

  // Started on another display, it cannot reach the running client's window
  // and says that it runs there.
  {
    yctest::PrivateXServer other;
    ASSERT_FALSE(other.display().empty());
    const pid_t elsewhere = Start(app.path() / "Nimbrel", settings, other.display());
    const std::string box = other.FindWindow("曜川云手机");
    ASSERT_FALSE(box.empty()) << "the start on " << other.display() << " said nothing";
    // WM_CLASS: the box's class and the program, which a task bar matches.
    EXPECT_NE(other.Shell("xprop -id " + box + " WM_CLASS").find("\"MessageWnd\", \"Nimbrel\""), std::string::npos);
    if (const char* screens = std::getenv("YC_SCREENS_DIR"))
      other.Screenshot(std::string(screens) + "/nimbrel_xvfb_second_display.png");
    other.Shell("xdotool windowfocus --sync " + box + " key Return");
    EXPECT_EQ(WaitForExit(elsewhere, 30), 0);
    EXPECT_NE(yctest::ReadFile(app.file("output.log")).find("它的窗口在另一个桌面或显示器上"), std::string::npos);
  }

  // Skylet plays the phone of the tile; a click in the middle of its picture
  // reaches that phone as a touch in the middle of its screen. The picture's
  // size comes with the first frames: the click waits until one is shown.
  const bool playing = Eventually(
      [&] {
        for (const Json::Value& entry : PhoneInput(inputLog, code, "login"))
          if (entry["ok"].asBool()) return true;
        return false;
      },
      60);
  if (!playing) kill(pid, SIGKILL);
  ASSERT_TRUE(playing) << "no login of " << code << " in the phones' input log:\n" << yctest::ReadFile(inputLog);
  const auto touchedInTheMiddle = [&] {
    for (const Json::Value& touch : PhoneInput(inputLog, code, "touch")) {
      const double width = touch["width"].asDouble(), height = touch["height"].asDouble();
      if (touch["action"] != 0 || width <= 0 || height <= 0) continue;
      const double x = touch["x"].asDouble() / width, y = touch["y"].asDouble() / height;
      if (x > 0.3 && x < 0.7 && y > 0.3 && y < 0.7) return true;
    }
    return false;
  };
  // The picture fills the window but for the title bar and the column of
  // buttons on its right; until a frame comes its middle shows the view's
  // empty background.
  const Rect window = WindowRect(viewer);
  const Point middle{(window.width - 50) / 2, window.height / 2};
  const bool shown = Eventually(
      [&] {
        const std::string pixel = Shell("import -window " + viewer + " -crop 1x1+" + std::to_string(middle.x) + "+" +
                                        std::to_string(middle.y) + " +repage txt:- 2>/dev/null");
        return pixel.find("srgb") != std::string::npos && pixel.find("#202327") == std::string::npos;
      },
      60);
  EXPECT_TRUE(shown) << "no picture in " << viewerTitle;
  ClickIn(viewer, middle);
  const bool touched = Eventually(touchedInTheMiddle, 30);
  EXPECT_TRUE(touched) << "no touch in the middle of " << code << ":\n" << yctest::ReadFile(inputLog);
  if (const char* screens = std::getenv("YC_SCREENS_DIR"))
    Shell("import -window root " + std::string(screens) + "/nimbrel_xvfb_viewer.png");

  // The viewer and at most the spare kept for the next open.
  EXPECT_LE(ProcessesOf(skylet), 2);
  EXPECT_EQ(WindowsTitled(viewerTitle).size(), 1u);
  // One viewer logged in to the phone: none kicked another off.
  EXPECT_EQ(PhoneInput(inputLog, code, "login").size(), 1u) << yctest::ReadFile(inputLog);

  // The second phone's viewer opens beside the first, which now stands
  // where a new viewer would be centred.
  Shell("xdotool windowmove " + viewer + " 960 133");
  EXPECT_TRUE(Eventually([&] { return WindowOrigin(viewer).x == 960; }, 20));
  ClickIn(mainWindow, {kSecondTileX, kFirstTileY});
  std::string second;
  Eventually(
      [&] {
        for (const std::string& id : SplitLines(Shell("xdotool search --onlyvisible --name '^云手机: ' 2>/dev/null")))
          if (id != viewer) second = id;
        return !second.empty();
      },
      40);
  ASSERT_FALSE(second.empty()) << yctest::ReadFile(app.file("output.log"));
  const Rect a = WindowRect(viewer), b = WindowRect(second);
  EXPECT_TRUE(a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y)
      << a.x << "," << a.y << " and " << b.x << "," << b.y;
  if (const char* screens = std::getenv("YC_SCREENS_DIR"))
    Shell("import -window root " + std::string(screens) + "/nimbrel_xvfb_two_viewers.png");
  // Dropping a viewer's X connection ends it. Nimbrel killed outright, the
  // viewer it opened and its spare end too: no viewer goes on operating a
  // phone for a client that is gone.
  const std::string secondPid = SplitLines(Shell("xdotool getwindowpid " + second)).at(0);
  Shell("xdotool windowkill " + second);
  EXPECT_TRUE(Eventually([&] { return !fs::exists("/proc/" + secondPid); }, 60));
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  EXPECT_EQ(WaitForExit(pid, 15), 128 + SIGKILL);
  EXPECT_TRUE(Eventually([&] { return ProcessesOf(skylet) == 0; }, 60)) << "a viewer outlived its client";
  EXPECT_NE(FailureLog(app).find("netfetch: request " + sim.base_url() + "api/Vcore/vCore: curl error "),
            std::string::npos)
      << FailureLog(app);
  ExpectNoSecretInTheLog(app, sim);
}

// The places a user clicks in the account's windows, by window.
constexpr Point kBuyButton{734, 23}, kRenewButton{825, 23}, kMainTitleBar{600, 22};  // main window title bar
constexpr Point kBuyVip{95, 225}, kBuyBottomRight{619, 524}, kBuyRenewFirstRow{37, 105}, kBuyClose{670, 18};
constexpr Point kAuthAccount{400, 182}, kAuthDays{400, 217}, kAuthControl{187, 260}, kAuthAgreement{187, 290},
    kAuthConfirm{579, 467}, kAuthDone{388, 467};
constexpr Point kInitImei{112, 101}, kInitConfirm{576, 469}, kInitCancel{460, 469};
constexpr Point kMessageOk{165, 166}, kMessageYes{205, 166};  // one button / two buttons
// Rows of the first group's phones in the tree: 云手机01 .. 云手机04.
constexpr int kPhoneRowY[] = {173, 198, 223, 248};
constexpr int kPhoneCheckX = 54, kPhoneNameX = 92, kPhoneBadgeX = 150;
// "一键新机", the fourth item of the phone menu, which opens at the point
// clicked.
constexpr Point kMenuDeviceInit{40, 89};

// Presses the button of the next message box; true once that box is gone
// (another may follow at once).
bool AnswerMessage(const Point& button) {
  std::string box;
  Eventually(
      [&] {
        const std::vector<std::string> open = WindowsOfClass("MessageWnd");
        if (!open.empty()) box = open.front();
        return !box.empty();
      },
      40);
  if (box.empty()) return false;
  ClickIn(box, button);
  return Eventually(
      [&] {
        const std::vector<std::string> open = WindowsOfClass("MessageWnd");
        return std::find(open.begin(), open.end(), box) == open.end();
      },
      20);
}

// remain_hours of every phone, by id.
std::map<int64_t, int64_t> RemainHours(const cloudsim::testing::ChildCloudSim& sim) {
  std::map<int64_t, int64_t> hours;
  const Json::Value state = sim.admin().State();
  for (const Json::Value& p : state["phones"]) hours[p["id"].asInt64()] = p["remain_hours"].asInt64();
  return hours;
}

// The number of the account's newest unpaid order, once there is one beyond `known`.
std::string NewUnpaidOrder(const cloudsim::testing::ChildCloudSim& sim, size_t known) {
  std::string number;
  Eventually(
      [&] {
        const Json::Value orders = sim.admin().State()["orders"];
        if (orders.size() <= known) return false;
        number = orders[orders.size() - 1]["order_no"].asString();
        return orders[orders.size() - 1]["status"].asInt() == 0;
      },
      20);
  return number;
}

// Presses the buy window's 确认支付; the order it places is returned.
std::string ConfirmPayment(const cloudsim::testing::ChildCloudSim& sim, const std::string& buy, size_t known) {
  ClickIn(buy, kBuyBottomRight);
  const std::string number = NewUnpaidOrder(sim, known);
  if (number.empty()) Screenshot("nimbrel_xvfb_no_order");
  return number;
}

// The window `window` is transient for (WM_TRANSIENT_FOR), 0 when none.
unsigned long TransientFor(const std::string& window) {
  const std::string out = Shell("xprop -id " + window + " WM_TRANSIENT_FOR");
  const size_t at = out.find("0x");
  return at == std::string::npos ? 0 : std::stoul(out.substr(at), nullptr, 16);
}

// The window holding the keyboard focus, as the window manager reports it.
unsigned long ActiveWindow() {
  const std::string out = Shell("xprop -root _NET_ACTIVE_WINDOW");
  const size_t at = out.find("0x");
  return at == std::string::npos ? 0 : std::stoul(out.substr(at), nullptr, 16);
}

// Pays as the payer's scan would, through the admin channel.
bool Pay(const cloudsim::testing::ChildCloudSim& sim, const std::string& orderNo) {
  httplib::Client admin("127.0.0.1", sim.admin_port());
  const auto answer = admin.Post(("/admin/pay?order_no=" + orderNo).c_str(), "", "text/plain");
  return answer && answer->status == 200;
}

TEST_F(NimbrelOnX, BuyingRenewingSharingAndNewIdentitiesReachTheService) {
  yctest::TempDir app;
  const std::string inputLog = app.file("phone-input.log");
  cloudsim::testing::ChildCloudSim sim({"--input-log", inputLog});
  ASSERT_TRUE(sim.ok()) << sim.error();
  InstallInto(app.path());
  const InstalledProgramsGuard programs(app.path());
  pid_t pid = -1;
  std::string main;
  ASSERT_NO_FATAL_FAILURE(
      StartLoggedIn(app, {"YC_SYSROOT=" + app.file("root"), "YC_SERVICE_URL=" + sim.base_url()}, pid, main));
  // Without a display the program ends by itself should a step below fail.

  // 一键新机 for two ticked phones: both show the same new model and IMEI.
  ClickIn(main, {kPhoneCheckX, kPhoneRowY[0]});
  ClickIn(main, {kPhoneCheckX, kPhoneRowY[1]});
  ClickIn(main, {kPhoneNameX, kPhoneRowY[0]}, 3);
  std::string menu;
  Eventually(
      [&] {
        const std::vector<std::string> shown = WindowsOfClass("MenuWnd");
        if (!shown.empty()) menu = shown.front();
        return !menu.empty();
      },
      40);
  ASSERT_FALSE(menu.empty()) << "no menu on a right click";
  // Its items are in place once it answers.
  ASSERT_TRUE(Answers(menu));
  Screenshot("nimbrel_xvfb_phone_menu");
  ClickIn(menu, kMenuDeviceInit);
  const std::string init = FindWindow("设备格式化");
  ASSERT_FALSE(init.empty());
  ClickIn(init, kInitImei);
  Screenshot("nimbrel_xvfb_device_initialize");
  ClickIn(init, kInitConfirm);
  EXPECT_TRUE(AnswerMessage(kMessageYes));  // "将为2台云手机一键新机，是否继续？"
  EXPECT_TRUE(AnswerMessage(kMessageOk));
  ClickIn(init, kInitCancel);
  EXPECT_TRUE(WaitUntilGone("设备格式化"));
  std::vector<Json::Value> identities;
  for (const char* code : {"AC21010010001", "AC21010010002"}) {
    const auto lines = PhoneInput(inputLog, code, "identity");
    ASSERT_EQ(lines.size(), 1u) << code;
    EXPECT_FALSE(lines[0]["model"].asString().empty());
    EXPECT_FALSE(lines[0]["imei"].asString().empty());
    EXPECT_FALSE(lines[0].isMember("androidid"));
    identities.push_back(lines[0]);
  }
  if (identities.size() == 2) {
    EXPECT_EQ(identities[0]["model"], identities[1]["model"]);
    EXPECT_EQ(identities[0]["imei"], identities[1]["imei"]);
  }

  // Sharing 云手机04 with friend by account: friend finds it in its list.
  ClickIn(main, {kPhoneBadgeX, kPhoneRowY[3]});
  const std::string auth = FindWindow("云手机授权");
  ASSERT_FALSE(auth.empty());
  ClickIn(auth, kAuthAccount);
  Shell("xdotool type --delay 20 10002");
  ClickIn(auth, kAuthDays);
  Shell("xdotool type --delay 20 2");
  ClickIn(auth, kAuthControl);
  ClickIn(auth, kAuthAgreement);
  Screenshot("nimbrel_xvfb_authorization");
  ClickIn(auth, kAuthConfirm);
  EXPECT_TRUE(AnswerMessage(kMessageYes));
  EXPECT_TRUE(AnswerMessage(kMessageOk));
  ClickIn(auth, kAuthDone);
  EXPECT_TRUE(WaitUntilGone("云手机授权"));
  cloudsim::testing::ApiClient friendClient = sim.client();
  ASSERT_TRUE(friendClient.Login("friend", "friend123"));
  const cloudsim::testing::ApiAnswer friendPhones = friendClient.Get("api/Index/listPhones?group_id=4&size=100");
  bool shared = false;
  for (const Json::Value& phone : friendPhones.json["data"]["list"]) shared = shared || phone["id"].asInt64() == 1004;
  EXPECT_TRUE(shared) << friendPhones.body;

  // Buying one phone: paid through the admin call, it joins the account.
  const size_t phonesBefore = sim.admin().State()["phones"].size();
  size_t ordersBefore = sim.admin().State()["orders"].size();
  ClickIn(main, kBuyButton);
  std::string buy = FindWindow("购买/续费云手机");
  ASSERT_FALSE(buy.empty());
  // A click on the blocked main window's title bar leaves the dialog above
  // it and hands it the keyboard, as the window manager keeps a modal dialog
  // with its owner.
  EXPECT_EQ(TransientFor(buy), std::stoul(main));
  ASSERT_TRUE(Eventually([&] { return StackedAbove(buy, main); }, 10));
  ClickIn(main, kMainTitleBar);
  EXPECT_TRUE(Eventually([&] { return ActiveWindow() == std::stoul(buy); }, 10)) << ActiveWindow();
  EXPECT_TRUE(StackedAbove(buy, main)) << Shell("xprop -root _NET_CLIENT_LIST_STACKING");
  Screenshot("nimbrel_xvfb_buy_over_main");
  ClickIn(buy, kBuyVip);
  EXPECT_FALSE(FindWindow("购买云手机").empty());  // the title follows the caption
  std::string orderNo = ConfirmPayment(sim, buy, ordersBefore);
  ASSERT_FALSE(orderNo.empty());
  ASSERT_TRUE(Pay(sim, orderNo));
  ClickIn(buy, kBuyBottomRight);  // 支付完成
  Screenshot("nimbrel_xvfb_buy_state");
  ClickIn(buy, kBuyClose);
  EXPECT_TRUE(WaitUntilGone("购买云手机"));
  EXPECT_EQ(sim.admin().State()["phones"].size(), phonesBefore + 1);
  Screenshot("nimbrel_xvfb_bought");

  // Renewing the first phone of the list: it gains the plan's 30 days.
  const auto hoursBefore = RemainHours(sim);
  ordersBefore = sim.admin().State()["orders"].size();
  ClickIn(main, kRenewButton);
  buy = FindWindow("续费云手机");
  ASSERT_FALSE(buy.empty());
  ClickIn(buy, kBuyRenewFirstRow);
  Screenshot("nimbrel_xvfb_renew");
  ClickIn(buy, kBuyBottomRight);  // 立即续费
  orderNo = ConfirmPayment(sim, buy, ordersBefore);
  ASSERT_FALSE(orderNo.empty());
  ASSERT_TRUE(Pay(sim, orderNo));
  ClickIn(buy, kBuyClose);
  EXPECT_TRUE(WaitUntilGone("续费云手机"));
  int renewed = 0;
  for (const auto& [id, hours] : RemainHours(sim)) renewed += hoursBefore.count(id) && hours == hoursBefore.at(id) + 720;
  EXPECT_EQ(renewed, 1);

  // The main window reloaded after each window: the tree asked for the phones again.
  int listings = 0;
  const Json::Value log = sim.admin().Log();
  for (const Json::Value& request : log) listings += request["path"].asString() == "/api/Index/listPhones";
  EXPECT_GT(listings, 6);

  ClickIn(main, {1127, 22});
  EXPECT_EQ(WaitForExit(pid, 15), 0);
}

// The demo account with two phones in its first group, 云手机01 and 云手机02.
std::string TwoPhoneSeed(const yctest::TempDir& folder) {
  Json::Value seed;
  std::ifstream in(cloudsim::testing::DemoSeedPath());
  Json::Reader().parse(in, seed);
  for (Json::Value& phone : seed["phones"])
    if (phone["id"] == 1003 || phone["id"] == 1004) phone["group_id"] = 2;
  for (Json::Value& share : seed["shares"])
    if (share["receiver_group"] == 1) share["receiver_group"] = 3;
  const std::string path = folder.file("two-phones.json");
  std::ofstream(path) << Json::StyledWriter().write(seed);
  return path;
}

// Types `text` into `window`, which has the keyboard. Its characters
// outside ASCII get keys of their own first, which the program has read
// once it answers.
void TypeText(const std::string& window, const std::string& text) {
  ASSERT_TRUE(yctest::BindKeysFor(g_display, text));
  ASSERT_TRUE(Answers(window));
  Shell("xdotool type --delay 30 -- '" + text + "'");
}

std::string Sha256Hex(const fs::path& file) {
  const std::string out = Shell("sha256sum '" + file.string() + "'");
  return out.substr(0, out.find(' '));
}

TEST_F(NimbrelOnX, UploadSendsAChineseNamedFileToTwoPhones) {
  yctest::TempDir app;
  cloudsim::testing::ChildCloudSim sim(
      {"--no-streams", "--seed", TwoPhoneSeed(app), "--storage-folder", app.file("objects")});
  ASSERT_TRUE(sim.ok()) << sim.error();
  InstallInto(app.path());
  const InstalledProgramsGuard programs(app.path());
  const fs::path source = app.path() / "上传测试.apk";
  {
    std::ofstream out(source, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (int mb = 0; mb < 20; ++mb) {
      for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131 + mb * 7) >> 3);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  const std::string storage = "127.0.0.1:" + std::to_string(sim.storage_port());
  pid_t pid = -1;
  std::string mainWindow;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(app,
                                        {"YC_SYSROOT=" + app.file("root"), "YC_SERVICE_URL=" + sim.base_url(),
                                         "YC_OSS_ENDPOINT=" + storage, "YC_OSS_BUCKET_HOST=" + storage + "/yaochuan",
                                         "YC_LOG=1"},
                                        pid, mainWindow));

  // "上传文件" in the title bar, then "选择云手机" and the first group's check.
  ClickIn(mainWindow, {1010, 23});
  const std::string upload = FindWindow("上传文件");
  if (upload.empty()) kill(pid, SIGKILL);
  ASSERT_FALSE(upload.empty()) << yctest::ReadFile(app.file("output.log"));
  ClickIn(upload, {455, 112});
  const std::string picker = FindWindow("选择云手机");
  ASSERT_FALSE(picker.empty());
  ClickIn(picker, {60, 71});
  if (const char* screens = std::getenv("YC_SCREENS_DIR")) {
    fs::create_directories(screens);
    Shell("import -window root " + std::string(screens) + "/nimbrel_xvfb_upload_picker.png");
  }
  ClickIn(picker, {150, 517});
  EXPECT_TRUE(WaitUntilGone("选择云手机"));

  // "添加上传文件" opens the chooser, which takes the typed path.
  ClickIn(upload, {455, 153});
  const std::string chooser = FindWindow("选择文件");
  ASSERT_FALSE(chooser.empty());
  Shell("xdotool windowfocus --sync " + chooser + " key ctrl+a");
  TypeText(chooser, source.string());
  // The typed name brings up a list of the names it completes to, which
  // takes the first Return when it is open; the second then chooses. The
  // upload window answers once the key has been handled (the chooser may be
  // gone by then); a file not found would show a box of the chooser's title.
  Shell("xdotool key Return");
  ASSERT_TRUE(Answers(upload));
  if (WindowsTitled("选择文件").size() == 1) Shell("xdotool key Return");
  ASSERT_TRUE(Eventually([] { return WindowsTitled("选择文件").empty(); }, 20))
      << "the chooser did not take " << source;
  // The dialog holds the chosen phones and file once it answers; then its
  // "开始上传" sends the file to the storage.
  ClickIn(upload, {265, 367});
  const auto storageGotData = [&] {
    std::error_code error;
    for (fs::recursive_directory_iterator it(app.file("objects"), error), end; !error && it != end; it.increment(error))
      if (it->is_regular_file(error)) return true;
    return false;
  };
  const bool refused =
      Eventually([&] { return storageGotData() || !WindowsOfClass("MessageWnd").empty(); }, 60) &&
      !storageGotData();
  if (refused || !storageGotData()) Screenshot("nimbrel_xvfb_upload_not_started");
  ASSERT_FALSE(refused) << "the upload was refused with a notice";
  ASSERT_TRUE(storageGotData()) << "nothing reached the storage:\n" << FailureLog(app);

  std::vector<Json::Value> received[2];
  const char* codes[] = {"AC21010010001", "AC21010010002"};
  const bool arrived = Eventually(
      [&] {
        for (int k = 0; k < 2; ++k) {
          received[k].clear();
          const auto answer = sim.admin().PhoneInput(codes[k]);
          for (const Json::Value& line : answer)
            if (line["kind"] == "file") received[k].push_back(line);
        }
        return !received[0].empty() && !received[1].empty();
      },
      90);
  if (const char* screens = std::getenv("YC_SCREENS_DIR"))
    Shell("import -window root " + std::string(screens) + "/nimbrel_xvfb_upload_queue.png");
  EXPECT_TRUE(arrived) << yctest::ReadFile(app.file("output.log"));
  const std::string sha256 = Sha256Hex(source);
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(received[k].size(), 1u) << codes[k];
    EXPECT_EQ(received[k][0]["name"], "上传测试.apk");
    EXPECT_EQ(received[k][0]["size"].asUInt64(), 20u << 20);
    EXPECT_EQ(received[k][0]["sha256"], sha256);
    EXPECT_EQ(received[k][0]["installed"], true);
    EXPECT_EQ(Sha256Hex(app.path() / "objects" / "phones" / codes[k] / "上传测试.apk"), sha256);
  }

  ClickIn(upload, {511, 18});
  EXPECT_TRUE(WaitUntilGone("上传文件"));
  ClickIn(mainWindow, {1127, 22});
  const int status = WaitForExit(pid, 15);
  if (status < 0) kill(pid, SIGKILL);
  EXPECT_EQ(status, 0);
  ExpectNoSecretInTheLog(app, sim);
}

}  // namespace
