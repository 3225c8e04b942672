// Skylet as a user runs it: the real program on a real X server (the one of
// $DISPLAY, which ./test.sh provides with Xvfb) playing simulated phones.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "phones/phone_farm.h"
#include "private_x_server.h"
#include "temp_dir.h"

namespace {

using namespace std::chrono_literals;

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return pred();
}

// The viewer started as the management client starts it: arguments on
// standard input as one line, the input then kept open for the viewer's life,
// current directory of its own; its standard output to `outputPath` and its
// open-file limits lowered to `fileLimit` when given.
class Viewer {
 public:
  Viewer(const std::string& program, const std::string& args, const std::string& cwd,
         const std::string& outputPath = {}, rlim_t fileLimit = 0)
      : Viewer(program, cwd, outputPath, fileLimit, {}, {}) {
    HandOver(args);
  }
  // Started ahead of time as a spare, writing its time marks to `tracePath`:
  // its arguments come with HandOver.
  static Viewer Spare(const std::string& program, const std::string& cwd, const std::string& tracePath) {
    return Viewer(program, cwd, {}, 0, "--spare", tracePath);
  }
  Viewer(Viewer&& other) noexcept
      : pid_(std::exchange(other.pid_, -1)), input_(std::exchange(other.input_, -1)), exited_(other.exited_) {}
  void HandOver(const std::string& args) { Write(args + "\n"); }
  // Bytes as they are: a hand-over that stops half-way when the input ends.
  void Write(const std::string& bytes) {
    if (input_ >= 0 && write(input_, bytes.data(), bytes.size()) < 0) {}
  }
  // As the client's end (or its session's) ends the input.
  void EndInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  ~Viewer() {
    if (input_ >= 0) close(input_);
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code once the process ends within the limit, else -1.
  int WaitExit(std::chrono::milliseconds limit) {
    int status = 0;
    bool done = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!done) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  Viewer(const std::string& program, const std::string& cwd, const std::string& outputPath, rlim_t fileLimit,
         const std::string& flag, const std::string& tracePath) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[0], STDIN_FILENO);
      close(fds[0]);
      close(fds[1]);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      if (!outputPath.empty() && !freopen(outputPath.c_str(), "w", stdout)) _exit(126);
      const rlimit limit{fileLimit, fileLimit};
      if (fileLimit != 0 && setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
      if (!tracePath.empty()) setenv("YC_STARTUP_TRACE", tracePath.c_str(), 1);
      if (flag.empty())
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      else
        execl(program.c_str(), program.c_str(), flag.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[0]);
    input_ = fds[1];
  }

  pid_t pid_ = -1;
  int input_ = -1;
  bool exited_ = false;
};

// The time marks the viewer has written to `tracePath` so far, by name.
bool Marked(const std::string& tracePath, const std::string& mark) {
  return Shell("cut -d' ' -f4 " + tracePath + " 2>/dev/null").find(mark + "\n") != std::string::npos;
}

std::string FindViewerWindow(const std::string& padCode) {
  for (const auto& id : {Shell("xdotool search --classname '^MainForm$' 2>/dev/null")}) {
    size_t start = 0;
    while (start < id.size()) {
      size_t end = id.find('\n', start);
      std::string one = id.substr(start, end - start);
      start = end == std::string::npos ? id.size() : end + 1;
      if (one.empty()) continue;
      std::string name = Shell("xprop -id " + one + " _NET_WM_NAME WM_CLASS");
      if (name.find("\"云手机: " + padCode + "\"") != std::string::npos &&
          name.find("\"MainForm\"") != std::string::npos)
        return one;
    }
  }
  return {};
}

int Count(const std::vector<std::string>& lines, const std::string& fragment) {
  int n = 0;
  for (const auto& l : lines) n += l.find(fragment) != std::string::npos;
  return n;
}

TEST(SkyletOnXvfb, PlaysAPhoneAndItsClicksReachEveryPhoneInStep) {
  if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "needs an X server ($DISPLAY)";
  const std::string program = std::string(getenv("YC_DIST_DIR") ? getenv("YC_DIST_DIR") : "") + "/Skylet/Skylet";
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;

  yctest::TempDir dir;
  simphones::PhoneFarm farm;
  const uint16_t mainPort = farm.AddPhone({"AC9000001", "801", "sess-a"});
  const uint16_t syncPort = farm.AddPhone({"AC9000002", "802", "sess-b"});
  ASSERT_TRUE(mainPort && syncPort);
  const std::string args = "{\"auth\":\"x\",\"client\":\"PC\",\"controlIp\":\"127.0.0.1\",\"controlPort\":" +
                           std::to_string(mainPort) +
                           ",\"padCode\":\"AC9000001\",\"sessionId\":\"sess-a\",\"sync\":[{\"controlIp\":\"127.0.0.1\","
                           "\"controlPort\":" +
                           std::to_string(syncPort) +
                           ",\"padCode\":\"AC9000002\",\"sessionId\":\"sess-b\",\"userId\":802}],\"token\":\"t\","
                           "\"userId\":801}";
  // Started ahead of time, as the management client keeps one: it loads and
  // waits unseen until its arguments come.
  const std::string trace = dir.file("trace");
  Viewer viewer = Viewer::Spare(program, dir.path().string(), trace);
  ASSERT_TRUE(WaitFor([&] { return Marked(trace, "spare.ready"); }, 15s));
  EXPECT_FALSE(Marked(trace, "window.created"));
  viewer.HandOver(args);

  // The management client finds the viewer by class and title.
  std::string window;
  ASSERT_TRUE(WaitFor([&] { return !(window = FindViewerWindow("AC9000001")).empty(); }, 15s));

  // The phone's picture is on screen: the middle of the video view is no
  // longer the view's empty background.
  const std::string shot = dir.file("shot.png");
  ASSERT_TRUE(WaitFor(
      [&] {
        Shell("import -window " + window + " " + shot + " 2>/dev/null");
        QImage image(QString::fromStdString(shot));
        return !image.isNull() && QColor(image.pixel(198, 382)) != QColor(0x20, 0x23, 0x27);
      },
      15s));

  // The video view spans (2,34)-(394,730) of the window: a click a quarter
  // into it is a quarter into the phone's picture, at the level in use
  // (288 x 512 for the default quality). The first picture lays the view
  // out again, which is done once the viewer answers.
  ASSERT_TRUE(yctest::WindowAnswers(getenv("DISPLAY"), window));
  Shell("xdotool mousemove --window " + window + " 100 208 click 1");
  auto touched = [&](const std::string& code) {
    return Count(farm.InputLines(code), "\"action\":0") >= 1 && Count(farm.InputLines(code), "\"action\":1") >= 1;
  };
  ASSERT_TRUE(WaitFor([&] { return touched("AC9000001") && touched("AC9000002"); }, 30s));
  for (const char* code : {"AC9000001", "AC9000002"}) {
    auto lines = farm.InputLines(code);
    EXPECT_EQ(Count(lines, "\"action\":0,\"height\":512,\"kind\":\"touch\""), 1) << code;
    EXPECT_EQ(Count(lines, "\"x\":72,\"y\":128"), 1) << code;
  }

  // Its client gone (killed, its session over), the input ends: so does the
  // viewer, and with it its sessions with the phones.
  viewer.EndInput();
  EXPECT_EQ(viewer.WaitExit(30s), 0);
}

// A spare whose input ends empty (its client closed it, ended or crashed)
// ends without a window. A hand-over cut half-way (the client died while
// writing it) opens no viewer: a box says the arguments were unreadable, and
// the viewer ends once it is answered.
TEST(SkyletOnXvfb, ASpareEndsUnseenOnAnEmptyHandOverAndACutOneIsRefused) {
  if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "needs an X server ($DISPLAY)";
  const std::string program = std::string(getenv("YC_DIST_DIR") ? getenv("YC_DIST_DIR") : "") + "/Skylet/Skylet";
  yctest::TempDir dir;
  const std::string trace = dir.file("trace");
  Viewer spare = Viewer::Spare(program, dir.path().string(), trace);
  spare.EndInput();
  EXPECT_EQ(spare.WaitExit(20s), 0);
  EXPECT_TRUE(Marked(trace, "args.read"));
  EXPECT_FALSE(Marked(trace, "window.created"));

  const std::string cutTrace = dir.file("cut-trace");
  Viewer cut = Viewer::Spare(program, dir.path().string(), cutTrace);
  cut.Write(R"({"auth":"x","client":"PC","controlIp":"127.0.0.1","controlPort":)");
  cut.EndInput();
  std::string box;
  ASSERT_TRUE(WaitFor([&] { return !(box = Shell("xdotool search --onlyvisible --name '^云手机$' 2>/dev/null")).empty(); },
                      20s));
  box = box.substr(0, box.find('\n'));
  Shell("import -window root " + dir.file("refused.png"));
  if (const char* screens = getenv("YC_SCREENS_DIR"))
    Shell("import -window root " + std::string(screens) + "/skylet_refused_hand_over.png");
  EXPECT_TRUE(Marked(cutTrace, "args.read"));
  EXPECT_FALSE(Marked(cutTrace, "window.created"));
  EXPECT_EQ(cut.WaitExit(0ms), -1);
  Shell("xdotool windowactivate --sync " + box + " key Return");
  EXPECT_EQ(cut.WaitExit(20s), 0);
}

// With the hard open-file limit reached by phones in step the viewer keeps
// descriptors for itself: the main phone still plays, the phones beyond are
// told as not joined, and the viewer lives on.
TEST(SkyletOnXvfb, PhonesInStepBeyondTheHardFileLimitLeaveTheViewerWorking) {
  if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "needs an X server ($DISPLAY)";
  const std::string program = std::string(getenv("YC_DIST_DIR") ? getenv("YC_DIST_DIR") : "") + "/Skylet/Skylet";
  yctest::TempDir dir;
  simphones::PhoneFarm farm;
  const uint16_t mainPort = farm.AddPhone({"AC9000011", "811", "sess-m"});
  ASSERT_TRUE(mainPort);
  // The phones in step reach a port that takes connections and never
  // answers, so each holds its socket.
  const int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(silent, 1024), 0);
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string silentPort = std::to_string(ntohs(address.sin_port));
  std::string sync;
  for (int i = 0; i < 100; ++i)
    sync += std::string(i ? "," : "") + "{\"controlIp\":\"127.0.0.1\",\"controlPort\":" + silentPort +
            ",\"padCode\":\"AC91" + std::to_string(10000 + i) + "\",\"sessionId\":\"s\",\"userId\":9}";
  const std::string args = "{\"auth\":\"x\",\"client\":\"PC\",\"controlIp\":\"127.0.0.1\",\"controlPort\":" +
                           std::to_string(mainPort) + ",\"padCode\":\"AC9000011\",\"sessionId\":\"sess-m\",\"sync\":[" +
                           sync + "],\"token\":\"t\",\"userId\":811}";
  const std::string output = dir.file("viewer.out");
  Viewer viewer(program, args, dir.path().string(), output, 64);

  auto said = [&](const std::string& text) {
    std::FILE* f = std::fopen(output.c_str(), "r");
    if (!f) return false;
    std::string all(1 << 16, '\0');
    all.resize(std::fread(all.data(), 1, all.size(), f));
    std::fclose(f);
    return all.find(text) != std::string::npos;
  };
  ASSERT_TRUE(WaitFor([&] { return said("onRenderedFirstFrame"); }, 20s)) << "the main phone never played";
  EXPECT_TRUE(WaitFor([] { return !FindViewerWindow("AC9000011").empty(); }, 20s)) << "the viewer's window never showed";
  ASSERT_TRUE(WaitFor([&] { return !Shell("xdotool search --name '^同步控制$' 2>/dev/null").empty(); }, 10s))
      << "the phones in step not joined were not told";
  EXPECT_EQ(viewer.WaitExit(0ms), -1) << "the viewer ended";
  close(silent);
}

}  // namespace
