// The suite's whole life on a real X server, in a private system root: RoSetup
// installs it through a linked folder with both shortcut groups (as root: a
// machine install under a strict umask, for the unprivileged user who ran
// sudo, into a folder of root's in a private mount namespace, after refusing
// the linked one); the installed Nimbrel, started from its shortcut (as root:
// by that unprivileged user), logs in to cloudsim with its password
// remembered, shows previews and opens the installed Skylet; a machine
// install's uninstaller run without rights changes nothing; RoSetup run again
// offers the uninstaller, which ends the running clients when asked, removes
// everything but the lesson folder, leaves a linked outside folder and a
// cache folder named outside alone (and says so) and removes itself; a second
// uninstall without an entry deletes nothing and says so.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/shell_folders.h"
#include "cloudsim_harness.h"
#include "private_root.h"
#include "private_x_server.h"
#include "launcher_file.h"
#include "temp_dir.h"
#include "utilkit.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using yctest::DesktopValue;
using yctest::Eventually;

// An unprivileged account a program runs as, with the groups it is given.
struct Account {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};

pid_t Start(const std::string& program, const std::string& workDir, const std::vector<std::string>& settings,
            const std::string& log, const std::optional<Account>& account = std::nullopt) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0) env.push_back(entry);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};
  if (account) {
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const pid_t pid = fork();
    if (pid == 0) {
      if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
          setgroups(account->groups.size(), account->groups.data()) != 0 || setgid(account->gid) != 0 ||
          setuid(account->uid) != 0 || chdir(workDir.c_str()) != 0)
        _exit(126);
      execve(path.c_str(), argv, envp.data());
      _exit(127);
    }
    if (out >= 0) close(out);
    return pid;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string RealFolder(const std::string& folder) {
  char* real = realpath(folder.c_str(), nullptr);
  std::string out = real ? std::string(real) + "/" : std::string();
  free(real);
  return out;
}

struct stat StatOf(const std::string& path) {
  struct stat st{};
  stat(path.c_str(), &st);
  return st;
}

// Points the installed Service.ini at the simulator, in place, so the file
// keeps its owner, group and mode: the client must read it to log in.
void PointServiceAt(const std::string& ini, const std::string& baseUrl) {
  std::string text = yctest::ReadFile(ini);
  const size_t at = text.find("BaseUrl=");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, text.find('\n', at) - at, "BaseUrl=" + baseUrl);
  std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
}

bool Exited(pid_t pid, int seconds) {
  return Eventually([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, seconds);
}

std::vector<pid_t> ProcessesOf(const fs::path& program) {
  std::vector<pid_t> running;
  std::error_code error;
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
    std::error_code unreadable;
    if (fs::read_symlink(process.path() / "exe", unreadable) == program)
      running.push_back(static_cast<pid_t>(std::atoi(process.path().filename().c_str())));
  }
  return running;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& e : fs::directory_iterator(folder, error)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Places in the layouts, from the window's top-left corner.
constexpr int kAgreementX = 20, kAgreementY = 377;
constexpr int kCustomSetupX = 530, kCustomSetupY = 378;
constexpr int kSetupDirX = 200, kSetupDirY = 300;
constexpr int kSetupX = 514, kSetupY = 369;
constexpr int kQuickSetupX = 290, kQuickSetupY = 310;
constexpr int kCloseX = 567, kCloseY = 13;
constexpr int kUninstallX = 505, kUninstallY = 358;
constexpr int kFinishX = 290, kFinishY = 358;
constexpr int kMsgOkX = 280, kMsgOkFromBottom = 25;
constexpr int kRememberX = 368, kRememberY = 272;
class SetupLifeCycle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (x_.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
    saved_ = getenv("YC_SYSROOT") ? getenv("YC_SYSROOT") : "";
    setenv("YC_SYSROOT", (work_.dir() + "root").c_str(), 1);
    fs::create_directories(work_.dir() + "home");
    env_ = {"DISPLAY=" + x_.display(), "YC_SYSROOT=" + work_.dir() + "root", "HOME=" + work_.dir() + "home"};
  }
  void TearDown() override { setenv("YC_SYSROOT", saved_.c_str(), 1); }

  std::string Log() const { return yctest::ReadFile(work_.file("output.log")); }
  pid_t Run(const std::string& program, const std::string& dir, std::vector<std::string> extra = {},
            const std::optional<Account>& account = std::nullopt) {
    extra.insert(extra.end(), env_.begin(), env_.end());
    return Start(program, dir, extra, work_.file("output.log"), account);
  }
  // Clicks the message box's "好的" and waits for that box to go (another
  // may follow it).
  void AnswerBox() {
    const std::string box = x_.FindWindow("SetupMsgWnd");
    ASSERT_FALSE(box.empty()) << Log();
    const std::string geometry = x_.Shell("xdotool getwindowgeometry --shell " + box);
    x_.ClickIn(box, kMsgOkX, std::stoi(geometry.substr(geometry.find("HEIGHT=") + 7)) - kMsgOkFromBottom);
    ASSERT_TRUE(Eventually(
        [&] { return x_.Shell("xdotool search --onlyvisible --name SetupMsgWnd").find(box) == std::string::npos; }, 10));
  }
  void Shot(const std::string& name) {
    if (const char* screens = getenv("YC_SCREENS_DIR")) {
      fs::create_directories(screens);
      x_.Screenshot(std::string(screens) + "/setup_" + name + ".png");
    }
  }

  yctest::PrivateXServer x_;
  yctest::TempDir work_;
  std::string saved_;
  std::vector<std::string> env_;
};

TEST_F(SetupLifeCycle, InstallRunUninstallLeaveNothingBehind) {
  const std::string rosetup = getenv("YC_ROSETUP");
  // As root the install serves the machine and its client runs as a user;
  // root installs only below folders nobody else may change.
  const bool machine = geteuid() == 0;
  yctest::PrivateRootFolder machineRoot;
  if (machine && machineRoot.dir().empty()) GTEST_SKIP() << machineRoot.why();
  const std::string parent = machine ? machineRoot.dir() : work_.dir();
  const std::string home = work_.dir() + "root/home/";
  fs::create_directories(home);
  fs::create_directories(parent + "apps");
  fs::create_directory_symlink(parent + "apps", parent + "linked");
  const std::string install = RealFolder(parent + "apps") + "yaochuan/";
  std::vector<std::string> setupEnv;
  if (machine) {
    fs::permissions(work_.path(), fs::perms(0755));
    ASSERT_EQ(chown(home.c_str(), yctest::kNobody, yctest::kNobody), 0);
    setupEnv.push_back("SUDO_UID=" + std::to_string(yctest::kNobody));
  }
  cloudsim::testing::ChildCloudSim sim;
  ASSERT_TRUE(sim.ok()) << sim.error();

  // Install through a linked folder with both shortcut groups, under a
  // strict umask.
  const mode_t umaskWas = umask(077);
  pid_t setup = Run(rosetup, work_.dir(), setupEnv);
  umask(umaskWas);
  ASSERT_GT(setup, 0);
  std::string window = x_.FindWindow("安装曜川云手机");
  ASSERT_FALSE(window.empty()) << Log();
  x_.ClickIn(window, kAgreementX, kAgreementY);  // unticked: the install buttons go off
  x_.ClickIn(window, kCustomSetupX, kCustomSetupY);
  x_.ClickIn(window, kAgreementX, kAgreementY);  // ticked again
  x_.ClickIn(window, kCustomSetupX, kCustomSetupY);
  x_.ClickIn(window, kSetupDirX, kSetupDirY);
  x_.Shell("xdotool key ctrl+a type --delay 10 '" + parent + "linked'");
  Shot("custom");
  x_.ClickIn(window, kSetupX, kSetupY);
  if (machine) {
    // Root judges the folder as typed: the link is refused, by name.
    ASSERT_FALSE(x_.FindWindow("SetupMsgWnd").empty()) << Log();
    Shot("refused_link");
    AnswerBox();
    EXPECT_TRUE(UK_GetUninstallInstallLocation(u"yaochuan").IsEmpty());
    x_.ClickIn(window, kSetupDirX, kSetupDirY);
    x_.Shell("xdotool key ctrl+a type --delay 10 '" + parent + "apps'");
    x_.ClickIn(window, kSetupX, kSetupY);
  }
  // The entry comes first, marked unfinished until the last step.
  ASSERT_TRUE(Eventually(
      [&] {
        return fs::exists(install + "Nimbrel") && UK_GetRegistryProgram(u"yaochuan", u"SetupIncomplete").IsEmpty();
      },
      60))
      << Log();
  // The folder as the file system names it, so the uninstaller finds it.
  EXPECT_EQ(UK_GetUninstallInstallLocation(u"yaochuan"), CString::FromUtf8(install));
  Shot("finished");
  x_.ClickIn(window, kCloseX, kCloseY);
  ASSERT_TRUE(Exited(setup, 20));
  for (const char* program : {"Nimbrel", "Uninstall", "Skylet/Skylet", "libycuicore.so", "libycduilib.so"})
    EXPECT_EQ(access((install + program).c_str(), program[0] == 'l' ? R_OK : X_OK), 0) << program;
  EXPECT_NE(yctest::ReadFile(install + "Skylet/config.ini").find("picture_quality=2"), std::string::npos);

  const std::string desktop = yc::ShellFolderPath(yc::ShellFolder::kDesktop) + "曜川云手机.desktop";
  const std::string menu = yc::ShellFolderPath(yc::ShellFolder::kStartMenu) + "曜川云手机/";
  const std::string exec = DesktopValue(desktop, "Exec");
  ASSERT_EQ(exec, install + "Nimbrel") << yctest::ReadFile(desktop);
  EXPECT_EQ(DesktopValue(menu + "卸载曜川云手机.desktop", "Exec"), install + "Uninstall");
  EXPECT_EQ(DesktopValue(desktop, "Icon"), install + "yaochuan.png");
  EXPECT_TRUE(fs::exists(install + "yaochuan.png"));

  std::optional<Account> user;
  std::string config = install + "Config.ini", previews = install + "cache/phone_preview/";
  if (machine) {
    // Everyone may run it; Service.ini is for the client group alone; the
    // launcher is the sudo user's.
    EXPECT_EQ(StatOf(install).st_mode & 07777, 0755u);
    EXPECT_EQ(StatOf(install + "Nimbrel").st_mode & 07777, 0755u);
    EXPECT_EQ(StatOf(install + "yaochuan.png").st_mode & 07777, 0644u);
    EXPECT_EQ(StatOf(install + "Service.ini").st_mode & 07777, 0640u);
    EXPECT_EQ(StatOf(menu).st_mode & 07777, 0755u);
    EXPECT_EQ(StatOf(desktop).st_uid, yctest::kNobody);
    user = Account{yctest::kNobody, static_cast<gid_t>(yctest::kNobody), {StatOf(install + "Service.ini").st_gid}};
    config = home + ".config/yaochuan/Config.ini";
    previews = home + ".cache/yaochuan/phone_preview/";
  }
  PointServiceAt(install + "Service.ini", sim.base_url());

  // The installed Nimbrel from its shortcut: login with the password
  // remembered, previews, the installed viewer.
  // One client per user: this test's has a lock folder of its own, as other
  // tests run side by side.
  const std::string runtime = work_.dir() + "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  if (machine) {
    ASSERT_EQ(chown(runtime.c_str(), yctest::kNobody, yctest::kNobody), 0);
  }
  const pid_t nimbrel = Run(exec, DesktopValue(desktop, "Path"), {"XDG_RUNTIME_DIR=" + runtime}, user);
  ASSERT_GT(nimbrel, 0);
  const std::string login = x_.FindWindow("登录曜川云手机");
  if (login.empty()) kill(nimbrel, SIGKILL);
  ASSERT_FALSE(login.empty()) << Log();
  x_.ClickIn(login, 500, 145);
  x_.Shell("xdotool type --delay 20 demo");
  x_.ClickIn(login, 500, 189);
  x_.Shell("xdotool type --delay 20 demo123");
  x_.ClickIn(login, kRememberX, kRememberY);
  Shot("login");
  x_.ClickIn(login, 500, 233);
  const std::string main = x_.FindWindow("曜川云手机");
  if (main.empty()) kill(nimbrel, SIGKILL);
  ASSERT_FALSE(main.empty()) << Log();
  x_.ClickIn(main, 29, 147);  // the first group's check box
  EXPECT_TRUE(Eventually([&] { return !Names(previews).empty(); }, 30)) << previews;
  const fs::path skylet = install + "Skylet/Skylet";
  // The client keeps a spare viewer running: a viewer is open once its
  // window shows.
  x_.ClickIn(main, 380, 250);  // the first tile
  std::string viewer;
  Eventually(
      [&] {
        viewer = x_.Shell("xdotool search --onlyvisible --name '^云手机: ' 2>/dev/null | head -n1");
        return !viewer.empty();
      },
      60);
  Shot("viewer");
  if (viewer.empty()) kill(nimbrel, SIGKILL);
  ASSERT_FALSE(viewer.empty()) << "the installed Skylet showed no viewer\n" << Log();
  viewer = viewer.substr(0, viewer.find('\n'));
  // Moved to the screen's right edge, it leaves the middle, where the setup
  // programs open, to them.
  x_.Shell("xdotool windowmove " + viewer + " 1200 0");
  EXPECT_TRUE(Eventually(
      [&] {
        int x = 0, y = 0;
        x_.Origin(viewer, x, y);
        return x == 1200 && y == 0;
      },
      20));
  EXPECT_FALSE(ProcessesOf(skylet).empty());
  const std::string remembered = yctest::ReadFile(config);
  EXPECT_NE(remembered.find("UserName=demo"), std::string::npos) << config;
  EXPECT_EQ(remembered.find("demo123"), std::string::npos);
  if (machine) {
    EXPECT_EQ(StatOf(config).st_uid, yctest::kNobody);
  }

  // Local data the uninstaller keeps, a cache folder named outside the
  // install (never the uninstaller's), and a link out of the install folder.
  fs::create_directories(install + "lesson");
  yctest::WriteFile(install + "lesson/notes.txt", "mine");
  ASSERT_EQ(UK_SetRegistryProgram(u"yaochuan", u"LessonDir", CString::FromUtf8(install + "lesson/")), 1);
  ASSERT_EQ(UK_SetRegistryProgram(u"yaochuan", u"CacheDir", u"/"), 1);
  fs::create_directories(work_.dir() + "outside");
  yctest::WriteFile(work_.dir() + "outside/precious", "keep");
  fs::create_directory_symlink(work_.dir() + "outside", install + "link-out");

  std::string uninstall;
  if (machine) {
    // The machine's uninstaller, run by the user: nothing changes.
    const pid_t unprivileged = Run(install + "Uninstall", install, {}, user);
    uninstall = x_.FindWindow("卸载曜川云手机");
    ASSERT_FALSE(uninstall.empty()) << Log();
    x_.ClickIn(uninstall, kUninstallX, kUninstallY);
    ASSERT_FALSE(x_.FindWindow("SetupMsgWnd").empty()) << Log();
    Shot("uninstall_needs_admin");
    AnswerBox();
    x_.ClickIn(uninstall, kCloseX, kCloseY);
    EXPECT_TRUE(Exited(unprivileged, 20));
    EXPECT_EQ(UK_GetUninstallInstallLocation(u"yaochuan"), CString::FromUtf8(install));
    EXPECT_TRUE(fs::exists(install + "Nimbrel") && fs::exists(install + "Uninstall") && fs::exists(desktop));
  }

  // RoSetup again: the already-installed prompt starts the uninstaller,
  // with the client still running.
  setup = Run(rosetup, work_.dir(), setupEnv);
  window = x_.FindWindow("安装曜川云手机");
  ASSERT_FALSE(window.empty()) << Log();
  x_.ClickIn(window, kQuickSetupX, kQuickSetupY);
  const std::string box = x_.FindWindow("SetupMsgWnd");
  ASSERT_FALSE(box.empty()) << Log();
  Shot("already_installed");
  const std::string geometry = x_.Shell("xdotool getwindowgeometry --shell " + box);
  const int boxHeight = std::stoi(geometry.substr(geometry.find("HEIGHT=") + 7));
  EXPECT_EQ(boxHeight, 144);
  x_.ClickIn(box, kMsgOkX, boxHeight - kMsgOkFromBottom);
  ASSERT_TRUE(Exited(setup, 20));
  uninstall = x_.FindWindow("卸载曜川云手机");
  ASSERT_FALSE(uninstall.empty()) << Log();
  Shot("uninstall");
  x_.ClickIn(uninstall, kUninstallX, kUninstallY);
  // Asked to end the running clients, which it does.
  Shot("uninstall_running");
  AnswerBox();
  EXPECT_TRUE(Exited(nimbrel, 20)) << "the running client was not ended";
  ASSERT_TRUE(Eventually([&] { return !fs::exists(install + "Nimbrel"); }, 60)) << Log();
  EXPECT_TRUE(Eventually([&] { return ProcessesOf(skylet).empty(); }, 20));
  // The cache folder named outside the install stays, and the user is told.
  ASSERT_FALSE(x_.FindWindow("SetupMsgWnd").empty()) << Log();
  Shot("uninstall_outside");
  AnswerBox();
  Shot("uninstall_finished");
  // The finish page came with that box; closing it removes the uninstaller.
  x_.ClickIn(uninstall, kCloseX, kCloseY);
  EXPECT_TRUE(x_.WaitUntilGone("卸载曜川云手机"));
  EXPECT_TRUE(Eventually([&] { return !fs::exists(install + "Uninstall"); }, 20));
  EXPECT_EQ(Names(install), std::vector<std::string>{"lesson"});
  EXPECT_EQ(yctest::ReadFile(install + "lesson/notes.txt"), "mine");
  EXPECT_EQ(yctest::ReadFile(work_.dir() + "outside/precious"), "keep");
  EXPECT_FALSE(fs::exists(desktop));
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_TRUE(UK_GetUninstallInstallLocation(u"yaochuan").IsEmpty());
  // A user's own install leaves no key for a password nothing remembers.
  if (!machine) {
    EXPECT_FALSE(fs::exists(home + ".config/yaochuan/login.key"));
  }

  // A second uninstall, with the entry gone, deletes nothing, itself
  // included, and says so.
  const std::string spare = std::string(getenv("YC_DIST_DIR")) + "/Uninstall";
  const pid_t second = Run(spare, work_.dir());
  uninstall = x_.FindWindow("卸载曜川云手机");
  ASSERT_FALSE(uninstall.empty()) << Log();
  x_.ClickIn(uninstall, kUninstallX, kUninstallY);
  ASSERT_FALSE(x_.FindWindow("SetupMsgWnd").empty()) << Log();
  Shot("uninstall_nothing");
  AnswerBox();
  x_.ClickIn(uninstall, kFinishX, kFinishY);
  EXPECT_TRUE(Exited(second, 20));
  EXPECT_TRUE(fs::exists(spare));
  EXPECT_EQ(Names(install), std::vector<std::string>{"lesson"});
  EXPECT_EQ(yctest::ReadFile(work_.dir() + "outside/precious"), "keep");
}

}  // namespace
