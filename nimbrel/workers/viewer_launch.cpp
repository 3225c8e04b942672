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
// process, its phone, the phones it operates in step, and the write end of
// its input, kept open for the viewer's life: the viewer ends when it closes,
// which the system does for this client however it ends. Written by the UI
// thread and the launcher's reaping threads.
struct LaunchedViewer {
  pid_t pid = 0;
  std::string padCode;
  std::set<std::string> phones;
  int inputFd = -1;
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

// On the reaping thread: a spare or a viewer, started as one or made of a
// spare, has ended; its input is closed.
void ViewerEnded(pid_t pid) {
  std::lock_guard<std::mutex> hold(Launched().lock);
  SpareViewer& spare = Launched().spare;
  if (spare.pid == pid) {
    close(spare.inputFd);
    spare = {};
    return;
  }
  std::erase_if(Launched().launched, [&](const LaunchedViewer& v) {
    if (v.pid != pid) return false;
    if (v.inputFd >= 0) close(v.inputFd);
    return true;
  });
}

// The hand-over is one line: the viewer reads up to its end and keeps the
// rest of its input as the lifeline.
std::string HandOverLine(const std::string& args) { return args + '\n'; }

// Hands `args` to the spare of `viewerPath`, which then is the phone's
// viewer: the spare, or none when there is none or it no longer reads (it is
// told to end). Under the lock.
SpareViewer HandOverToSpare(const std::string& viewerPath, const std::string& args) {
  SpareViewer& spare = Launched().spare;
  if (spare.pid == 0 || spare.path != viewerPath) return {};
  const SpareViewer taken = std::exchange(spare, {});
  yc::StartupMark("viewer.handover");
  const bool handed = yc::HandOverInput(taken.inputFd, HandOverLine(args));
  yc::StartupMark("viewer.handed");
  if (handed) return taken;
  kill(taken.pid, SIGTERM);
  return {};
}

// Starts a viewer of `viewerPath` and hands it `args`: false, with nothing
// running, when it cannot be started or takes nothing. Under the lock, which
// its end, reported on the reaping thread, waits for.
bool StartViewer(const std::string& viewerPath, const std::string& args, LaunchedViewer& viewer) {
  yc::StartupMark("viewer.spawn");
  const bool started = yc::SpawnDetachedWaiting({viewerPath}, {}, ViewerEnded, &viewer.pid, &viewer.inputFd);
  yc::StartupMark("viewer.spawned");
  if (!started) return false;
  if (yc::HandOverInput(viewer.inputFd, HandOverLine(args))) return true;
  // Closed by the hand-over; the reaping thread finds no record.
  viewer.inputFd = -1;
  kill(viewer.pid, SIGTERM);
  return false;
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

CString ViewerOperatingInStep(const CString& padCode) {
  const std::string code = padCode.ToUtf8();
  std::lock_guard<std::mutex> hold(Launched().lock);
  const LaunchedViewer* viewer = ViewerOperating(code);
  return viewer && viewer->padCode != code ? CString::FromUtf8(viewer->padCode) : CString();
}

int LaunchViewerProgram(std::vector<PhoneConnectInfo> phones, const std::string& viewerPath) {
  if (phones.empty()) return 0;
  const std::string padCode = phones[0].padcode.ToUtf8();
  std::unique_lock<std::mutex> hold(Launched().lock);
  if (LaunchedViewer* viewer = ViewerOperating(padCode)) {
    if (viewer->padCode == padCode) {
      const bool starting = viewer->starting;
      hold.unlock();
      if (!starting) RaiseViewerWindow(phones[0].padcode);
      return 0;
    }
    // Operated in step from another viewer, which the user was told: the
    // phone's own viewer takes it over, and the other operates it no more.
    viewer->phones.erase(padCode);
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
  const SpareViewer spare = HandOverToSpare(viewerPath, args);
  viewer.pid = spare.pid;
  viewer.inputFd = spare.inputFd;
  // The lock is held until the viewer is listed, so its end, reported on
  // the reaping thread, always finds it.
  if (viewer.pid == 0 && !StartViewer(viewerPath, args, viewer)) return 0;
  Launched().launched.push_back(std::move(viewer));
  return 1;
}

void KeepSpareViewerProgram(const std::string& viewerPath) {
  std::lock_guard<std::mutex> hold(Launched().lock);
  if (Launched().spare.pid != 0) return;
  SpareViewer spare;
  spare.path = viewerPath;
  yc::StartupMark("spare.spawn");
  if (yc::SpawnDetachedWaiting({viewerPath, yc::kSpareViewerFlag}, {}, ViewerEnded, &spare.pid, &spare.inputFd))
    Launched().spare = spare;
}

void CloseLaunchedViewers() {
  std::lock_guard<std::mutex> hold(Launched().lock);
  // Each leaves the list when its process has ended. The end of its input
  // ends a viewer; the signal, one that does not read it (still loading).
  for (LaunchedViewer& viewer : Launched().launched) {
    if (viewer.inputFd >= 0) close(std::exchange(viewer.inputFd, -1));
    if (viewer.pid > 0) kill(viewer.pid, SIGTERM);
  }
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
