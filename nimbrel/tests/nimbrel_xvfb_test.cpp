// Nimbrel as a user meets it, on a real X server against a cloudsim child:
// the login window shows, typing the demo account and pressing "登录" logs
// in and reaches the main window's turn, and the program ends cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cloudsim_harness.h"
#include "temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// The program in a folder of its own, as installed: it writes Config.ini
// and cache/ beside itself.
void InstallInto(const fs::path& folder) {
  const fs::path dist = std::getenv("YC_DIST_DIR");
  for (const fs::directory_entry& entry : fs::directory_iterator(dist)) {
    const std::string name = entry.path().filename().string();
    if (name == "Nimbrel" || name == "Service.ini" || entry.path().extension() == ".so")
      fs::copy_file(entry.path(), folder / name);
  }
}

pid_t Start(const fs::path& program, const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("YC_SYSROOT=", 0) != 0) env.push_back(entry);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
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

std::string FindWindow(const std::string& title) {
  for (int i = 0; i < 200; ++i) {
    std::string id = Shell("xdotool search --name '^" + title + "$' 2>/dev/null | head -n1");
    if (!id.empty()) return id.substr(0, id.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

struct Point {
  int x = 0, y = 0;
};

Point WindowOrigin(const std::string& window) {
  const std::string geometry = Shell("xdotool getwindowgeometry --shell " + window);
  Point p;
  const size_t at = geometry.find("X=");
  if (at == std::string::npos || sscanf(geometry.c_str() + at, "X=%d\nY=%d", &p.x, &p.y) != 2) return {};
  return p;
}

void ClickAt(const Point& origin, int dx, int dy) {
  Shell("xdotool mousemove " + std::to_string(origin.x + dx) + " " + std::to_string(origin.y + dy) + " click 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

TEST(NimbrelOnX, PasswordLoginReachesTheMainWindowTurn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (test.sh starts Xvfb)";
  cloudsim::testing::ChildCloudSim sim({"--no-streams"});
  ASSERT_TRUE(sim.ok()) << sim.error();

  yctest::TempDir app;
  InstallInto(app.path());
  fs::create_directories(app.path() / "cache");
  yctest::WriteFile(app.path() / "cache" / "stale.png", "left by an earlier run");

  const pid_t pid = Start(app.path() / "Nimbrel", {"YC_SYSROOT=" + app.file("root"),
                                                   "YC_SERVICE_URL=" + sim.base_url()});
  ASSERT_GT(pid, 0);
  const std::string window = FindWindow("登录曜川云手机");
  if (window.empty()) kill(pid, SIGKILL);
  ASSERT_FALSE(window.empty()) << "no login window on " << std::getenv("DISPLAY");
  EXPECT_FALSE(fs::exists(app.path() / "cache"));

  // Places in the layout: the account box, the password box, "登录".
  const Point login = WindowOrigin(window);
  ClickAt(login, 500, 145);
  Shell("xdotool type --delay 20 demo");
  ClickAt(login, 500, 189);
  Shell("xdotool type --delay 20 demo123");
  if (const char* screens = std::getenv("YC_SCREENS_DIR")) {
    fs::create_directories(screens);
    Shell("import -window root " + std::string(screens) + "/nimbrel_xvfb_login.png");
  }
  ClickAt(login, 500, 233);

  // The login closed with 1 and the session went on to RunMainWnd, which ends
  // the session; the program then releases everything and exits.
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

TEST(NimbrelOnX, EndsAtOnceWhileAQrDownloadIsStillRunning) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (test.sh starts Xvfb)";
  cloudsim::testing::ChildCloudSim sim({"--no-streams", "--wechat-polls", "1000"});
  ASSERT_TRUE(sim.ok()) << sim.error();
  yctest::TempDir app;
  InstallInto(app.path());
  const pid_t pid = Start(app.path() / "Nimbrel", {"YC_SYSROOT=" + app.file("root"),
                                                   "YC_SERVICE_URL=" + sim.base_url()});
  ASSERT_GT(pid, 0);
  const std::string window = FindWindow("登录曜川云手机");
  if (window.empty()) kill(pid, SIGKILL);
  ASSERT_FALSE(window.empty());
  const Point login = WindowOrigin(window);

  // The next two requests, the QR request and the QR download, are held back.
  Json::Value delay;
  delay["kind"] = "delay";
  delay["ms"] = 2500;
  delay["count"] = 2;
  ASSERT_TRUE(sim.admin().ArmFault(delay));
  ClickAt(login, 483, 369);
  const std::string wechat = FindWindow("微信扫码登录");
  ASSERT_FALSE(wechat.empty());
  // Closed while the worker still waits for the picture, then the login window.
  ClickAt(WindowOrigin(wechat), 641, 18);
  ClickAt(login, 680, 19);
  const auto closed = std::chrono::steady_clock::now();
  const int status = WaitForExit(pid, 10);
  if (status < 0) kill(pid, SIGKILL);
  EXPECT_EQ(status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(2));
}

}  // namespace
