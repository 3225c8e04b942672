#include "viewer_launch.h"

#include <json/json.h>

#include <charconv>
#include <mutex>
#include <set>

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

// The phones whose viewer was started and has not yet shown its window or
// ended. Written by the UI thread and the launcher's reaping threads.
struct StartingViewers {
  std::mutex lock;
  std::set<std::string> padCodes;
};

StartingViewers& Starting() {
  static StartingViewers* starting = new StartingViewers;
  return *starting;
}

bool IsStarting(const std::string& padCode) {
  std::lock_guard<std::mutex> hold(Starting().lock);
  return Starting().padCodes.count(padCode) != 0;
}

void SetStarting(const std::string& padCode, bool starting) {
  std::lock_guard<std::mutex> hold(Starting().lock);
  if (starting)
    Starting().padCodes.insert(padCode);
  else
    Starting().padCodes.erase(padCode);
}

}  // namespace

bool ViewerStarting(const CString& padCode) {
  const std::string code = padCode.ToUtf8();
  if (!IsStarting(code)) return false;
  if (!ViewerWindowExists(padCode)) return true;
  SetStarting(code, false);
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

int LaunchViewerProgram(const std::vector<PhoneConnectInfo>& phones, const std::string& viewerPath) {
  if (phones.empty()) return 0;
  const std::string padCode = phones[0].padcode.ToUtf8();
  if (IsStarting(padCode) || ViewerWindowExists(phones[0].padcode)) return 0;
  const std::string args = BuildViewerArgs(phones);
  if (args.size() > yc::kMaxViewerArgsBytes) return kViewerSetTooLarge;
  SetStarting(padCode, true);
  yc::StartupMark("viewer.spawn");
  const bool started =
      yc::SpawnDetachedWithInput({viewerPath}, args, {}, [padCode] { SetStarting(padCode, false); });
  yc::StartupMark("viewer.spawned");
  if (!started) SetStarting(padCode, false);
  return started ? 1 : 0;
}

int LaunchViewer(std::vector<PhoneConnectInfo> phones) {
  return LaunchViewerProgram(phones, (UK_GetApplicationDir() + u"Skylet/Skylet").ToUtf8());
}
