// The hand-over to the viewer: the exact ViewerArgs text, given on standard
// input only, and no second viewer for a phone whose window is open.
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sstream>
#include <thread>
#include <vector>

#include "base/failure_log.h"
#include "base/viewer_hand_over.h"
#include "fake_viewer_window.h"
#include "service/service_session.h"
#include "support_files.h"
#include "temp_dir.h"
#include "workers/viewer_launch.h"

namespace {

PhoneConnectInfo Connect(const char* code, const char* ip, const char* port, const char* session, const char* user) {
  PhoneConnectInfo phone;
  phone.padcode = CString(code);
  phone.controlIp = CString(ip);
  phone.controlPort = CString(port);
  phone.sessionId = CString(session);
  phone.userId = CString(user);
  return phone;
}

class ViewerLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeploymentSettings settings;
    settings.serviceBaseUrl = CString("http://127.0.0.1:1/");
    settings.accessToken = CString("YcNimbrelSkyletCloudPhoneAccessT");
    ConfigureService(settings);
    InitRequestHeaders();
    SetApiAuthToken(CString("sess-42"));
    setenv("VIEWER_PROBE_OUT", out.c_str(), 1);
  }

  // What the probe viewer wrote, once it has.
  std::string ProbeOutput() {
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadAllOf(out);
  }

  // The process ids the probes appended to `started`, once there are `count`.
  std::vector<pid_t> Started(size_t count) {
    std::vector<pid_t> pids;
    for (int i = 0; i < 500; ++i) {
      pids.clear();
      std::istringstream lines(ReadAllOf(started));
      for (pid_t pid = 0; lines >> pid;) pids.push_back(pid);
      if (pids.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pids;
  }

  static bool Ends(pid_t pid) {
    for (int i = 0; i < 500 && kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return kill(pid, 0) != 0;
  }

  // Whether this process holds a descriptor of the pipe that is `pid`'s input.
  static bool HoldsInputOf(pid_t pid) {
    std::error_code error;
    const std::filesystem::path input =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/0", error);
    if (error || input.string().rfind("pipe:", 0) != 0) return false;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error))
      if (std::filesystem::read_symlink(fd.path(), error) == input) return true;
    return false;
  }

  yctest::TempDir temp;
  std::string out = temp.file("probe.txt");
  std::string started = temp.file("started.txt");
};

// The spare waits with nothing but its flag on the command line, takes the
// next launch's ViewerArgs on its input and then operates that phone; only
// one spare at a time, and a fresh one after the hand-over.
TEST_F(ViewerLaunchTest, TheSpareTakesTheNextLaunchAndIsReplacedAfterIt) {
  setenv("VIEWER_PROBE_STARTED", started.c_str(), 1);
  setenv("VIEWER_PROBE_HOLD", temp.file("never").c_str(), 1);
  KeepSpareViewerProgram(YC_VIEWER_PROBE);
  KeepSpareViewerProgram(YC_VIEWER_PROBE);
  const std::vector<pid_t> spare = Started(1);
  ASSERT_EQ(spare.size(), 1u);
  const std::vector<PhoneConnectInfo> phones = {Connect("AC21010010031", "h", "1", "s", "2"),
                                                Connect("AC21010010032", "h", "1", "s", "2")};
  ASSERT_EQ(LaunchViewerProgram(phones, YC_VIEWER_PROBE), 1);
  EXPECT_EQ(ProbeOutput(), "2\n--spare\n" + BuildViewerArgs(phones) + "\n");
  std::filesystem::remove(out);
  EXPECT_TRUE(ViewerStarting(CString("AC21010010031")));
  EXPECT_EQ(ViewerOperatingInStep(CString("AC21010010032")), CString("AC21010010031"));

  KeepSpareViewerProgram(YC_VIEWER_PROBE);
  const std::vector<pid_t> both = Started(2);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_NE(both[1], spare[0]);
  const std::vector<PhoneConnectInfo> next = {Connect("AC21010010033", "h", "1", "s", "2")};
  ASSERT_EQ(LaunchViewerProgram(next, YC_VIEWER_PROBE), 1);
  EXPECT_EQ(ProbeOutput(), "2\n--spare\n" + BuildViewerArgs(next) + "\n");
  unsetenv("VIEWER_PROBE_HOLD");
  unsetenv("VIEWER_PROBE_STARTED");
  CloseLaunchedViewers();
  EXPECT_TRUE(Ends(both[0]));
  EXPECT_TRUE(Ends(both[1]));
  EXPECT_EQ(Started(2).size(), 2u);
}

// A spare that no longer reads, whether it ended or only closed its input,
// costs the launch nothing: the viewer is started as without a spare, and
// writing to it does not end this process. The closed pipe is in the
// suite's log (on for these tests), the tokens of the hand-over are not.
TEST_F(ViewerLaunchTest, ASpareThatNoLongerReadsFallsBackToAStart) {
  setenv("VIEWER_PROBE_STARTED", started.c_str(), 1);
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "input closed");
    std::filesystem::remove(started);
    std::filesystem::remove(out);
    setenv("VIEWER_PROBE_DEAF", "1", 1);
    KeepSpareViewerProgram(YC_VIEWER_PROBE);
    const std::vector<pid_t> spare = Started(1);
    ASSERT_EQ(spare.size(), 1u);
    unsetenv("VIEWER_PROBE_DEAF");
    if (killed) {
      kill(spare[0], SIGKILL);
      EXPECT_TRUE(Ends(spare[0]));
    }
    const std::vector<PhoneConnectInfo> phone = {Connect(killed ? "AC21010010042" : "AC21010010041", "h", "1", "s", "2")};
    ASSERT_EQ(LaunchViewerProgram(phone, YC_VIEWER_PROBE), 1);
    EXPECT_EQ(ProbeOutput(), "1\n" + BuildViewerArgs(phone) + "\n");
    EXPECT_TRUE(Ends(spare[0]));
  }
  unsetenv("VIEWER_PROBE_STARTED");
  CloseLaunchedViewers();
  const std::string log = yctest::ReadFile(yc::FailureLogFolder() + "yaochuan.log");
  size_t closed = 0;
  const std::string line = "launcher: hand-over to a waiting program failed: Broken pipe";
  for (size_t at = 0; (at = log.find(line, at)) != std::string::npos; ++at) ++closed;
  // The killed spare is mostly reaped, and forgotten, before the launch.
  EXPECT_GE(closed, 1u) << log;
  EXPECT_EQ(log.find("sess-42"), std::string::npos);
  EXPECT_EQ(log.find("YcNimbrelSkyletCloudPhoneAccessT"), std::string::npos);
}

// The session's end ends a spare that still waits: its input ends empty.
TEST_F(ViewerLaunchTest, TheSpareEndsWithTheSession) {
  setenv("VIEWER_PROBE_STARTED", started.c_str(), 1);
  KeepSpareViewerProgram(YC_VIEWER_PROBE);
  const std::vector<pid_t> spare = Started(1);
  ASSERT_EQ(spare.size(), 1u);
  unsetenv("VIEWER_PROBE_STARTED");
  CloseLaunchedViewers();
  EXPECT_TRUE(Ends(spare[0]));
  std::filesystem::remove(out);
  const std::vector<PhoneConnectInfo> phone = {Connect("AC21010010051", "h", "1", "s", "2")};
  ASSERT_EQ(LaunchViewerProgram(phone, YC_VIEWER_PROBE), 1);
  EXPECT_EQ(ProbeOutput(), "1\n" + BuildViewerArgs(phone) + "\n");
}

TEST_F(ViewerLaunchTest, ArgsAreTheCompactObjectWithKeysInOrder) {
  EXPECT_EQ(BuildViewerArgs({Connect("AC21010010001", "127.0.0.1", "19001", "s1", "77")}),
            R"({"auth":"sess-42","client":"PC","controlIp":"127.0.0.1","controlPort":19001,)"
            R"("padCode":"AC21010010001","sessionId":"s1","sync":[],"token":"YcNimbrelSkyletCloudPhoneAccessT",)"
            R"("userId":77})");
  EXPECT_EQ(BuildViewerArgs({Connect("A", "h", "1", "s", "2"), Connect("B", "", "", "", "x9")}),
            R"({"auth":"sess-42","client":"PC","controlIp":"h","controlPort":1,"padCode":"A","sessionId":"s",)"
            R"("sync":[{"auth":"sess-42","client":"PC","controlIp":"","controlPort":0,"padCode":"B",)"
            R"("sessionId":"","token":"YcNimbrelSkyletCloudPhoneAccessT","userId":0}],)"
            R"("token":"YcNimbrelSkyletCloudPhoneAccessT","userId":2})");
  Json::Value three;
  const std::string threeArgs = BuildViewerArgs(
      {Connect("A", "h", "1", "s", "2"), Connect("B", "i", "3", "t", "4"), Connect("C", "j", "5", "u", "6")});
  ASSERT_TRUE(Json::Reader().parse(threeArgs, three));
  ASSERT_EQ(three["sync"].size(), 2u);
  EXPECT_EQ(three["sync"][0]["padCode"], "B");
  EXPECT_EQ(three["sync"][1]["padCode"], "C");
  EXPECT_EQ(three["sync"][1]["userId"], 6);
  EXPECT_EQ(BuildViewerArgs({Connect("A\"\\", "h", "12ab", "s", "-3")}),
            R"({"auth":"sess-42","client":"PC","controlIp":"h","controlPort":12,"padCode":"A\"\\",)"
            R"("sessionId":"s","sync":[],"token":"YcNimbrelSkyletCloudPhoneAccessT","userId":-3})");
}

TEST_F(ViewerLaunchTest, ViewerGetsTheArgsOnStandardInputAndNothingOnItsCommandLine) {
  const std::vector<PhoneConnectInfo> phones = {Connect("AC21010010005", "127.0.0.1", "19005", "s5", "5")};
  ASSERT_EQ(LaunchViewerProgram(phones, YC_VIEWER_PROBE), 1);
  EXPECT_EQ(ProbeOutput(), "1\n" + BuildViewerArgs(phones) + "\n");
}

// Thousands of phones in step (over a megabyte) reach the viewer whole; a
// set whose hand-over the viewer would refuse starts nothing and says so.
TEST_F(ViewerLaunchTest, LargeSetsReachTheViewerWholeUpToWhatItReads) {
  std::vector<PhoneConnectInfo> phones;
  for (int i = 0; i < 6000; ++i)
    phones.push_back(Connect(("AC3" + std::to_string(1000000 + i)).c_str(), "10.20.30.40", "19001",
                             "session-0123456789abcdef", "123456"));
  const std::string args = BuildViewerArgs(phones);
  ASSERT_GT(args.size(), size_t(1) << 20);
  ASSERT_EQ(LaunchViewerProgram(phones, YC_VIEWER_PROBE), 1);
  EXPECT_EQ(ProbeOutput(), "1\n" + args + "\n");
  std::filesystem::remove(out);
  // Its phones are its own until it ends.
  CloseLaunchedViewers();
  for (int i = 0; i < 500 && ViewerStarting(phones[0].padcode); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  const size_t perPhone = args.size() / phones.size();
  phones.resize(yc::kMaxViewerArgsBytes / perPhone + 1, phones.back());
  phones[0].padcode = CString("AC3999999");
  ASSERT_GT(BuildViewerArgs(phones).size(), yc::kMaxViewerArgsBytes);
  EXPECT_EQ(LaunchViewerProgram(phones, YC_VIEWER_PROBE), kViewerSetTooLarge);
  EXPECT_FALSE(ViewerStarting(CString("AC3999999")));
}

TEST_F(ViewerLaunchTest, EmptyListOrMissingProgramStartsNothing) {
  EXPECT_EQ(LaunchViewerProgram({}, YC_VIEWER_PROBE), 0);
  EXPECT_EQ(LaunchViewerProgram({Connect("A", "h", "1", "s", "2")}, temp.file("no-such-viewer")), 0);
}

// A double click: the second launch of a phone whose viewer is still starting
// starts nothing; once that viewer has ended the phone can be opened again.
TEST_F(ViewerLaunchTest, NoSecondViewerWhileTheFirstIsStarting) {
  const std::string release = temp.file("release");
  setenv("VIEWER_PROBE_HOLD", release.c_str(), 1);
  const std::vector<PhoneConnectInfo> phone = {Connect("AC21010010011", "h", "1", "s", "2")};
  ASSERT_EQ(LaunchViewerProgram(phone, YC_VIEWER_PROBE), 1);
  EXPECT_TRUE(ViewerStarting(CString("AC21010010011")));
  EXPECT_FALSE(ViewerStarting(CString("AC21010010012")));
  EXPECT_EQ(ProbeOutput(), "1\n" + BuildViewerArgs(phone) + "\n");
  std::filesystem::remove(out);
  EXPECT_EQ(LaunchViewerProgram(phone, YC_VIEWER_PROBE), 0);
  EXPECT_EQ(LaunchViewerProgram({Connect("AC21010010012", "h", "1", "s", "2")}, YC_VIEWER_PROBE), 1);

  yctest::WriteFile(release, "");
  for (int i = 0; i < 500 && ViewerStarting(CString("AC21010010011")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(ViewerStarting(CString("AC21010010011")));
  unsetenv("VIEWER_PROBE_HOLD");
  EXPECT_EQ(LaunchViewerProgram(phone, YC_VIEWER_PROBE), 1);
}

// A phone that an open viewer operates gets no second viewer to displace it;
// one operated in step from another viewer is said to be, and its own
// viewer takes it over; a new viewer leaves phones that others operate out
// of its step; and the viewers end with the session that opened them.
TEST_F(ViewerLaunchTest, APhoneIsOperatedByOneViewerAndViewersEndWithTheSession) {
  setenv("VIEWER_PROBE_HOLD", temp.file("never").c_str(), 1);
  const std::vector<PhoneConnectInfo> first = {Connect("AC21010010021", "h", "1", "s", "2"),
                                               Connect("AC21010010022", "h", "1", "s", "2")};
  ASSERT_EQ(LaunchViewerProgram(first, YC_VIEWER_PROBE), 1);
  EXPECT_EQ(ProbeOutput(), "1\n" + BuildViewerArgs(first) + "\n");
  std::filesystem::remove(out);
  EXPECT_EQ(LaunchViewerProgram({first[0]}, YC_VIEWER_PROBE), 0);
  EXPECT_EQ(ViewerOperatingInStep(CString("AC21010010022")), CString("AC21010010021"));
  EXPECT_EQ(ViewerOperatingInStep(CString("AC21010010021")), CString());
  EXPECT_EQ(ViewerOperatingInStep(CString("AC21010010029")), CString());

  const std::vector<PhoneConnectInfo> second = {Connect("AC21010010023", "h", "1", "s", "2"),
                                                Connect("AC21010010021", "h", "1", "s", "2")};
  ASSERT_EQ(LaunchViewerProgram(second, YC_VIEWER_PROBE), 1);
  EXPECT_EQ(ProbeOutput(), "1\n" + BuildViewerArgs({second[0]}) + "\n");
  std::filesystem::remove(out);
  // Opened on its own, the phone in step leaves the first viewer's step.
  ASSERT_EQ(LaunchViewerProgram({first[1]}, YC_VIEWER_PROBE), 1);
  EXPECT_EQ(ProbeOutput(), "1\n" + BuildViewerArgs({first[1]}) + "\n");
  EXPECT_EQ(ViewerOperatingInStep(CString("AC21010010022")), CString());
  EXPECT_EQ(LaunchViewerProgram({first[1]}, YC_VIEWER_PROBE), 0);
  unsetenv("VIEWER_PROBE_HOLD");

  CloseLaunchedViewers();
  for (const char* code : {"AC21010010021", "AC21010010022", "AC21010010023"}) {
    for (int i = 0; i < 500 && ViewerStarting(CString(code)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(ViewerStarting(CString(code))) << code;
  }
  // Ended, the phone opens again.
  std::filesystem::remove(out);
  EXPECT_EQ(LaunchViewerProgram({first[1]}, YC_VIEWER_PROBE), 1);
  EXPECT_EQ(ProbeOutput().substr(0, 2), "1\n");
}

// A viewer's input stays open after its hand-over, for as long as the client
// wants the viewer: it is closed with the session (and by the system when the
// client is killed), and the viewer, reading it, ends.
TEST_F(ViewerLaunchTest, AViewersInputStaysOpenUntilTheSessionEnds) {
  setenv("VIEWER_PROBE_STARTED", started.c_str(), 1);
  ASSERT_EQ(LaunchViewerProgram({Connect("AC21010010061", "h", "1", "s", "2")}, YC_VIEWER_PROBE), 1);
  KeepSpareViewerProgram(YC_VIEWER_PROBE);
  const std::vector<pid_t> pids = Started(2);
  ASSERT_EQ(pids.size(), 2u);
  EXPECT_EQ(ProbeOutput(), "1\n" + BuildViewerArgs({Connect("AC21010010061", "h", "1", "s", "2")}) + "\n");
  std::filesystem::remove(out);
  ASSERT_EQ(LaunchViewerProgram({Connect("AC21010010062", "h", "1", "s", "2")}, YC_VIEWER_PROBE), 1);
  unsetenv("VIEWER_PROBE_STARTED");
  EXPECT_EQ(ProbeOutput(), "2\n--spare\n" + BuildViewerArgs({Connect("AC21010010062", "h", "1", "s", "2")}) + "\n");
  // Handed over, both still have their input: this client holds its other end.
  for (const pid_t pid : pids) EXPECT_TRUE(HoldsInputOf(pid)) << pid;
  CloseLaunchedViewers();
  for (const pid_t pid : pids) EXPECT_TRUE(Ends(pid)) << pid;
}

TEST_F(ViewerLaunchTest, NoSecondViewerForAPhoneWhoseWindowIsOpen) {
  // An X server resets when its last client leaves, taking every window with
  // it; this one stays connected so the lookups' own connections can't.
  FakeViewerWindow anchor("Anchor", "anchor");
  if (!anchor.shown()) GTEST_SKIP() << "no X display";
  {
    FakeViewerWindow viewer("MainForm", "云手机: AC21010010007");
    FakeViewerWindow prefix("MainForm", "云手机: AC2101001000");
    FakeViewerWindow other("OtherForm", "云手机: AC21010010008");
    EXPECT_TRUE(ViewerWindowExists(CString("AC21010010007")));
    EXPECT_TRUE(ViewerWindowExists(CString("AC2101001000")));
    EXPECT_FALSE(ViewerWindowExists(CString("AC210100100071")));
    EXPECT_FALSE(ViewerWindowExists(CString("AC21010010008")));
    // Reparenting window managers put a frame, some also a wrapper, around it.
    FakeViewerWindow framed("MainForm", "云手机: AC21010010009", 2);
    EXPECT_TRUE(ViewerWindowExists(CString("AC21010010009")));
    EXPECT_EQ(LaunchViewerProgram({Connect("AC21010010007", "h", "1", "s", "2")}, YC_VIEWER_PROBE), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(out));

    // Another phone with the open one in step with it still gets its viewer.
    const std::vector<PhoneConnectInfo> withOpen = {Connect("AC21010010006", "h", "1", "s", "2"),
                                                    Connect("AC21010010007", "h", "1", "s", "2")};
    EXPECT_EQ(LaunchViewerProgram(withOpen, YC_VIEWER_PROBE), 1);
    EXPECT_EQ(ProbeOutput(), "1\n" + BuildViewerArgs(withOpen) + "\n");
    std::filesystem::remove(out);
  }
  EXPECT_FALSE(ViewerWindowExists(CString("AC21010010007")));
  // Its window gone, the phone opens again, taken from the viewer that had
  // it in step.
  EXPECT_EQ(ViewerOperatingInStep(CString("AC21010010007")), CString("AC21010010006"));
  EXPECT_EQ(LaunchViewerProgram({Connect("AC21010010007", "h", "1", "s", "2")}, YC_VIEWER_PROBE), 1);
  EXPECT_NE(ProbeOutput(), "");
}

}  // namespace
