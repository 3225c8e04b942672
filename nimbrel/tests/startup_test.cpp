// The run of the client from start to end, with every platform call
// recorded: the order of the steps, the update question, the session loop
// and the skin failure. Then the real update request against cloudsim.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cloudsim_harness.h"
#include "client_startup.h"
#include "service/order_api.h"
#include "service/service_session.h"
#include "simulated_service.h"

namespace {

// Every override appends a fixed label to `calls` and returns the matching scripted field, so a
// test can compare the exact sequence of platform calls that RunClient makes and steer each branch
// it takes.
class RecordingSteps : public StartupSteps {
 public:
  std::vector<std::string> calls;
  bool skinLoads = true;
  bool settingsReadable = true;
  CString latest;
  CString installed;
  bool answer = false;
  std::deque<bool> loginResults;  // an exhausted script closes the window
  std::deque<bool> mainResults;
  // False makes TakeSingleInstanceLock fail, which takes RunClient down the path of a second
  // client.
  bool firstClient = true;
  bool runningClientShown = true;

  bool TakeSingleInstanceLock() override {
    calls.push_back("lock");
    return firstClient;
  }
  bool BringRunningClientForward() override {
    calls.push_back("raise running client");
    return runningClientShown;
  }
  void SayAlreadyRunning(bool broughtForward) override {
    calls.push_back(broughtForward ? "say running, shown" : "say running elsewhere");
  }
  void DeleteCacheFolder() override { calls.push_back("delete cache"); }
  bool InitSkin() override {
    calls.push_back("init skin");
    return skinLoads;
  }
  void ReportInitFailure() override { calls.push_back("report failure"); }
  bool CheckSettingsFiles() override {
    calls.push_back("check settings");
    return settingsReadable;
  }
  void InitStorage() override { calls.push_back("init storage"); }
  void InitRequestHeaders() override { calls.push_back("init headers"); }
  CString LatestVersion() override {
    calls.push_back("latest version");
    return latest;
  }
  CString InstalledVersion() override {
    calls.push_back("installed version");
    return installed;
  }
  bool AskToDownload() override {
    calls.push_back("ask");
    return answer;
  }
  void OpenWebSite() override { calls.push_back("open web site"); }
  bool RunLoginWindow() override {
    calls.push_back("login");
    return Next(loginResults);
  }
  bool RunMainWindow() override {
    calls.push_back("main");
    return Next(mainResults);
  }
  void CloseViewers() override { calls.push_back("close viewers"); }
  void ReleaseStorage() override { calls.push_back("release storage"); }
  void ReleaseSkin() override { calls.push_back("release skin"); }

 private:
  // Pops the front answer; an empty script yields false, so a window with no scripted result
  // counts as closed and the session loop ends instead of running on.
  static bool Next(std::deque<bool>& script) {
    if (script.empty()) return false;
    const bool result = script.front();
    script.pop_front();
    return result;
  }
};

using Calls = std::vector<std::string>;
// The calls of every run that gets past the lock, the skin and the settings, made before any
// update question; kRelease is the teardown in its order, with the cache folder deleted a second
// time last.
const Calls kPrepare = {"lock", "delete cache", "init skin", "check settings", "init storage", "init headers", "latest version",
                        "installed version"};
const Calls kRelease = {"release storage", "release skin", "delete cache"};

// Concatenates the parts in order; an empty part, such as a case without a question, adds nothing.
Calls Joined(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// An update is offered whenever the two versions differ in either direction, and never when they
// are equal or either one is empty; the last row shows the comparison tells letter case apart.
TEST(ClientStartup, VersionTable) {
  struct Case {
    const char16_t* latest;
    const char16_t* installed;
    bool offered;
  } cases[] = {
      {u"1.0.2.0", u"1.0.1.3", true},  {u"1.0.1.3", u"1.0.2.0", true}, {u"1.0.2.0", u"1.0.2.0", false},
      {u"", u"1.0.1.3", false},        {u"1.0.2.0", u"", false},       {u"", u"", false},
      {u"1.0.2.0a", u"1.0.2.0A", true},
  };
  for (const Case& c : cases) {
    // Both strings go into the failure message, so a failing row names itself.
    EXPECT_EQ(ShouldOfferUpdate(c.latest, c.installed), c.offered)
        << CString(c.latest).ToUtf8() << " / " << CString(c.installed).ToUtf8();
  }
}

TEST(ClientStartup, AcceptedUpdateOpensTheWebSiteAndEndsWithoutLogin) {
  RecordingSteps steps;
  steps.latest = u"1.0.2.0";
  steps.installed = u"1.0.1.3";
  steps.answer = true;
  RunClient(steps);
  // Accepting goes from the question straight to the web site and then to release, with no login
  // window.
  EXPECT_EQ(steps.calls, Joined({kPrepare, {"ask", "open web site"}, kRelease}));
}

// A declined question still leads to login; equal or empty versions skip the question entirely, so
// `question` is empty in those rows.
TEST(ClientStartup, DeclinedOrNoUpdateGoesToLogin) {
  struct Case {
    const char16_t* latest;
    const char16_t* installed;
    bool answer;
    Calls question;
  } cases[] = {
      {u"1.0.2.0", u"1.0.1.3", false, {"ask"}},
      {u"1.0.3.0", u"1.0.3.0", true, {}},
      {u"", u"1.0.3.0", true, {}},
      {u"1.0.3.0", u"", true, {}},
  };
  for (const Case& c : cases) {
    RecordingSteps steps;
    steps.latest = c.latest;
    steps.installed = c.installed;
    steps.answer = c.answer;
    RunClient(steps);
    EXPECT_EQ(steps.calls, Joined({kPrepare, c.question, {"login"}, kRelease})) << CString(c.latest).ToUtf8();
  }
}

TEST(ClientStartup, SessionLoopScripts) {
  // kLoggedIn and kLoggedOut are both true: a login window returning true opens the main window, a
  // main window returning true opens a fresh login; false ends the loop either way.
  constexpr bool kLoggedIn = true, kLoggedOut = true, kClosed = false;
  struct Case {
    std::deque<bool> login;
    std::deque<bool> main;
    Calls loop;
  } cases[] = {
      // Closing the login window ends the program.
      {{kClosed}, {}, {"login"}},
      // A login, then the main window closed for another reason; its
      // viewers end with it.
      {{kLoggedIn}, {kClosed}, {"login", "main", "close viewers"}},
      // Logging out returns to a fresh login window, which may be closed.
      {{kLoggedIn, kClosed}, {kLoggedOut}, {"login", "main", "close viewers", "login"}},
      {{kLoggedIn, kLoggedIn, kClosed},
       {kLoggedOut, kLoggedOut},
       {"login", "main", "close viewers", "login", "main", "close viewers", "login"}},
      {{kLoggedIn, kLoggedIn},
       {kLoggedOut, kClosed},
       {"login", "main", "close viewers", "login", "main", "close viewers"}},
  };
  for (const Case& c : cases) {
    RecordingSteps steps;
    steps.loginResults = c.login;
    steps.mainResults = c.main;
    RunClient(steps);
    // Each main window is followed by "close viewers", whatever it returned.
    EXPECT_EQ(steps.calls, Joined({kPrepare, c.loop, kRelease}));
  }
}

TEST(ClientStartup, SkinFailureReportsAndReleasesWithoutStorageOrWindows) {
  RecordingSteps steps;
  steps.skinLoads = false;
  RunClient(steps);
  // Storage was never initialised, so only the skin is released before the cache is deleted again.
  EXPECT_EQ(steps.calls, (Calls{"lock", "delete cache", "init skin", "report failure", "release skin", "delete cache"}));
}

// A second client leaves the running one's cache alone, brings it forward
// where it can, says that it runs, also when its window is on another
// display, and ends.
TEST(ClientStartup, ASecondClientBringsTheRunningOneForwardSaysSoAndEnds) {
  // The login script holds a true, yet no "login" appears in the calls, which shows the run stops
  // after the notice; the cache and skin are never touched.
  for (const bool shown : {true, false}) {
    RecordingSteps steps;
    steps.firstClient = false;
    steps.runningClientShown = shown;
    steps.loginResults = {true};
    RunClient(steps);
    EXPECT_EQ(steps.calls,
              (Calls{"lock", "raise running client", shown ? "say running, shown" : "say running elsewhere"}));
  }
}

// Settings that exist but cannot be read were reported; without them the
// client would talk to the wrong service, so it goes no further.
TEST(ClientStartup, UnreadableSettingsEndTheRunBeforeStorageOrWindows) {
  RecordingSteps steps;
  steps.settingsReadable = false;
  RunClient(steps);
  // Unlike the skin failure, an unreadable settings file brings no "report failure" call here.
  EXPECT_EQ(steps.calls, (Calls{"lock", "delete cache", "init skin", "check settings", "release skin", "delete cache"}));
}

TEST(ClientStartup, UpdateRequestCarriesNoSessionToken) {
  cloudsim::testing::LocalCloudSim sim;
  ASSERT_TRUE(sim.ok()) << sim.error();
  PointClientAt(sim);

  // The simulator answers the update list with this version.
  EXPECT_EQ(ApiListUpgrade(), CString(u"1.0.3.0"));

  // The simulator logs a request just after answering it.
  Json::Value requests = sim.admin().Log();
  // Polls up to 100 times at 20 ms, about two seconds, because the log entry lands only after the
  // response has been sent.
  for (int i = 0; i < 100 && requests.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    requests = sim.admin().Log();
  }
  // A freshly started simulator, so the update request is the only one logged.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"].asString(), "/api/PcIndex/listUpgrade");
  std::vector<std::string> names;
  // Each logged header is an array whose first element is its name; the update request must carry
  // the Access-Token set by PointClientAt and no Api-Auth header.
  for (const Json::Value& header : requests[0]["headers"]) names.push_back(header[0].asString());
  EXPECT_NE(std::find(names.begin(), names.end(), "Access-Token"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "Api-Auth"), names.end());
}

}  // namespace
