#include "viewer_launch.h"

#include <json/json.h>

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "base/launcher.h"
#include "base/startup_trace.h"
#include "base/viewer_hand_over.h"
#include "service/service_session.h"
#include "utilkit.h"

namespace {

// Decimal text to an integer as the record holds it: leading digits (with an
// optional sign) count, anything else, or an empty text, gives 0.
Json::Int64 DecimalOf(const CString& text) {
  const std::string s = text.ToUtf8();
  Json::Int64 value = 0;
  const char* begin = s.data();
  if (!s.empty() && s[0] == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

Json::Value ConnectObject(const PhoneConnectInfo& phone, const std::string& auth, const std::string& token) {
  Json::Value object(Json::objectValue);
  object["auth"] = auth;
  object["client"] = "PC";
  object["controlIp"] = phone.controlIp.ToUtf8();
  object["controlPort"] = DecimalOf(phone.controlPort);
  object["padCode"] = phone.padcode.ToUtf8();
  object["sessionId"] = phone.sessionId.ToUtf8();
  object["token"] = token;
  object["userId"] = DecimalOf(phone.userId);
  return object;
}

// The viewers this client started and that have not ended: each one's
// process, its phone and the phones it operates in step. Written by the UI
// thread and the launcher's reaping threads.
struct LaunchedViewer {
  pid_t pid = 0;
  std::string padCode;
  std::set<std::string> phones;
  // Until its window shows.
  bool starting = true;
};

// The viewer started ahead of time that waits for its phone: in no list of
// operated phones until it is handed one.
struct SpareViewer {
  pid_t pid = 0;  // 0: none
  int inputFd = -1;
  std::string path;
};

struct Viewers {
  std::mutex lock;
  std::vector<LaunchedViewer> launched;
  SpareViewer spare;
};

Viewers& Launched() {
  static Viewers* viewers = new Viewers;
  return *viewers;
}

// The viewer that operates the phone, as its own or in step; null for none.
// Under the lock.
LaunchedViewer* ViewerOperating(const std::string& padCode) {
  for (LaunchedViewer& viewer : Launched().launched)
    if (viewer.phones.count(padCode)) return &viewer;
  return nullptr;
}

// On the reaping thread: a spare or a viewer it became has ended.
void SpareOrItsViewerEnded(pid_t pid) {
  std::lock_guard<std::mutex> hold(Launched().lock);
  SpareViewer& spare = Launched().spare;
  if (spare.pid == pid) {
    close(spare.inputFd);
    spare = {};
    return;
  }
  std::erase_if(Launched().launched, [&](const LaunchedViewer& v) { return v.pid == pid; });
}

// Hands `args` to the spare of `viewerPath`, which then is the phone's
// viewer: its id, or 0 when there is none or it no longer reads (it is told
// to end). Under the lock.
pid_t HandOverToSpare(const std::string& viewerPath, const std::string& args) {
  SpareViewer& spare = Launched().spare;
  if (spare.pid == 0 || spare.path != viewerPath) return 0;
  const SpareViewer taken = std::exchange(spare, {});
  yc::StartupMark("viewer.handover");
  const bool handed = yc::HandOverInput(taken.inputFd, args);
  yc::StartupMark("viewer.handed");
  if (handed) return taken.pid;
  kill(taken.pid, SIGTERM);
  return 0;
}

}  // namespace

bool ViewerStarting(const CString& padCode) {
  const std::string code = padCode.ToUtf8();
  {
    std::lock_guard<std::mutex> hold(Launched().lock);
    const LaunchedViewer* viewer = ViewerOperating(code);
    if (!viewer || viewer->padCode != code || !viewer->starting) return false;
  }
  if (!ViewerWindowExists(padCode)) return true;
  std::lock_guard<std::mutex> hold(Launched().lock);
  if (LaunchedViewer* viewer = ViewerOperating(code)) viewer->starting = false;
  return false;
}

std::string BuildViewerArgs(const std::vector<PhoneConnectInfo>& phones) {
  if (phones.empty()) return {};
  const std::string auth = ApiAuthToken().ToUtf8();
  const std::string token = FixedAccessToken().ToUtf8();
  Json::Value root = ConnectObject(phones[0], auth, token);
  Json::Value sync(Json::arrayValue);
  for (size_t i = 1; i < phones.size(); ++i) sync.append(ConnectObject(phones[i], auth, token));
  root["sync"] = sync;
  // Members come out in ascending key order; no indentation gives the
  // one-line form without blanks.
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  return Json::writeString(writer, root);
}

int LaunchViewerProgram(std::vector<PhoneConnectInfo> phones, const std::string& viewerPath) {
  if (phones.empty()) return 0;
  const std::string padCode = phones[0].padcode.ToUtf8();
  std::unique_lock<std::mutex> hold(Launched().lock);
  // A phone already operated, alone or in step, is not taken from its
  // viewer: two viewers on one phone would displace each other in turn.
  if (const LaunchedViewer* viewer = ViewerOperating(padCode)) {
    const CString owner = CString::FromUtf8(viewer->padCode);
    const bool starting = viewer->starting;
    hold.unlock();
    if (!starting) RaiseViewerWindow(owner);
    return 0;
  }
  if (RaiseViewerWindow(phones[0].padcode)) return 0;
  std::erase_if(phones, [&](const PhoneConnectInfo& phone) {
    return phone.padcode.ToUtf8() != padCode && ViewerOperating(phone.padcode.ToUtf8());
  });
  const std::string args = BuildViewerArgs(phones);
  if (args.size() > yc::kMaxViewerArgsBytes) return kViewerSetTooLarge;
  LaunchedViewer viewer;
  viewer.padCode = padCode;
  for (const PhoneConnectInfo& phone : phones) viewer.phones.insert(phone.padcode.ToUtf8());
  viewer.pid = HandOverToSpare(viewerPath, args);
  if (viewer.pid > 0) {
    Launched().launched.push_back(std::move(viewer));
    return 1;
  }
  yc::StartupMark("viewer.spawn");
  // The lock is held until the viewer is listed, so its end, reported on
  // the reaping thread, always finds it.
  const bool started = yc::SpawnDetachedWithInput(
      {viewerPath}, args, {},
      [padCode] {
        std::lock_guard<std::mutex> ended(Launched().lock);
        std::erase_if(Launched().launched, [&](const LaunchedViewer& v) { return v.padCode == padCode; });
      },
      &viewer.pid);
  yc::StartupMark("viewer.spawned");
  if (started) Launched().launched.push_back(std::move(viewer));
  return started ? 1 : 0;
}

void KeepSpareViewerProgram(const std::string& viewerPath) {
  std::lock_guard<std::mutex> hold(Launched().lock);
  if (Launched().spare.pid != 0) return;
  SpareViewer spare;
  spare.path = viewerPath;
  yc::StartupMark("spare.spawn");
  if (yc::SpawnDetachedWaiting({viewerPath, yc::kSpareViewerFlag}, {}, SpareOrItsViewerEnded, &spare.pid,
                               &spare.inputFd))
    Launched().spare = spare;
}

void CloseLaunchedViewers() {
  std::lock_guard<std::mutex> hold(Launched().lock);
  // Each leaves the list when its process has ended.
  for (const LaunchedViewer& viewer : Launched().launched)
    if (viewer.pid > 0) kill(viewer.pid, SIGTERM);
  // The end of its input is enough; the signal is for one still loading.
  SpareViewer& spare = Launched().spare;
  if (spare.pid == 0) return;
  close(spare.inputFd);
  kill(spare.pid, SIGTERM);
  spare = {};
}

namespace {

std::string ViewerProgram() { return (UK_GetApplicationDir() + u"Skylet/Skylet").ToUtf8(); }

}  // namespace

int LaunchViewer(std::vector<PhoneConnectInfo> phones) { return LaunchViewerProgram(phones, ViewerProgram()); }

void KeepSpareViewer() { KeepSpareViewerProgram(ViewerProgram()); }
