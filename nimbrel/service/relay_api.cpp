#include "relay_api.h"

#include <json/value.h>
#include <json/writer.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "base/textconv.h"
#include "json_body.h"
#include "service_fragments.h"
#include "service_json.h"
#include "service_transport.h"
#include "utilkit.h"

namespace {

// The vendor needs a moment before a new task can be asked about.
constexpr std::chrono::milliseconds kTaskSettle{100};

ServiceAnswer PostRelay(const CString& act, int authVer, const CString& params) {
  return PostService(kRelayPath, RelayBody(act, authVer, params));
}

// Parses a relay answer and checks that the vendor accepted the action: a
// data.code that is there and is 0, and results (data.data) in an array.
bool Accepted(const ServiceAnswer& answer, Json::Value& root) {
  if (!ParseServiceJson(answer.body, root)) return false;
  AnswerReader read(root);
  if (!read.Has("data.code")) return false;
  const int64_t code = read.Int64("data.code");
  read.Array("data.data");
  return read.ok() && code == 0;
}

// How an act ended: the vendor's refusal (a data.code other than 0) with its
// message, else as any request.
RequestOutcome RelayOutcome(const ServiceAnswer& answer, bool accepted) {
  Json::Value root;
  if (accepted || !ParseServiceJson(answer.body, root)) return OutcomeOf(answer, accepted);
  AnswerReader read(root);
  const int64_t code = read.Int64("data.code");
  const CString message = read.Text("data.msg");
  if (!read.ok() || !read.Has("data.code") || code == 0) return OutcomeOf(answer, false);
  return {RequestFailure::kRefused, message};
}

// Sends the act and says whether the vendor accepted it.
RequestOutcome SendAct(const CString& body) {
  const ServiceAnswer answer = PostService(kRelayPath, body);
  Json::Value root;
  return RelayOutcome(answer, Accepted(answer, root));
}

bool ReadTaskId(const Json::Value& root, int64_t& taskId) {
  AnswerReader read(root);
  taskId = read.Int64("data.data[0].taskId");
  return read.ok();
}

CString TaskIdsParams(int64_t taskId) {
  return u"{\"taskIds\":[\"" + CString(std::to_string(taskId)) + u"\"]}";
}

CString PadCodeParams(const CString& padCode) {
  return JsonBody({{u"padCode", padCode}});
}

// The identities as one line of JSON: the styled writer's layout with its
// line breaks and tabs removed, so members read "name" : "value".
bool PadModelsText(const std::vector<DeviceModelInfo>& models, CString& text) {
  Json::Value array(Json::arrayValue);
  for (const DeviceModelInfo& m : models) {
    Json::Value& element = array.append(Json::Value(Json::objectValue));
    const std::pair<const char*, const CString*> fields[] = {
        {"padCode", &m.padCode}, {"imei", &m.imei},   {"serialno", &m.serialno}, {"wifimac", &m.wifimac},
        {"androidid", &m.androidid}, {"model", &m.model}, {"brand", &m.brand}, {"manufacturer", &m.manufacturer}};
    for (const auto& [name, value] : fields) {
      if (value->IsEmpty()) continue;
      std::string utf8;
      if (!yc::Utf16ToUtf8(value->str(), utf8)) return false;
      element[name] = utf8;
    }
  }
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "\t";
  builder["emitUTF8"] = true;
  std::u16string styled;
  if (!yc::Utf8ToUtf16(Json::writeString(builder, array), styled)) return false;
  CString line(std::move(styled));
  line.Replace(CString(u"\n\t"), CString());
  line.Remove(u'\n');
  line.Remove(u'\t');
  text = line;
  return true;
}

}  // namespace

CString RelayBody(const CString& act, int authVer, const CString& params) {
  return JsonBody({{u"act", act}, {u"auth_ver", JsonNumber{CString(std::to_string(authVer))}}, {u"params", params}});
}

CString ResetDeviceBody(CString padCode) {
  return RelayBody(u"distribute/device/reset", 2, PadCodeParams(padCode));
}

BOOL ApiPadScreenshot(CString padCode, CString& url) {
  Json::Value root;
  const CString params = u"{\"padCodes\":[\"" + JsonEscape(padCode) + u"\"]}";
  if (!Accepted(PostRelay(u"command/pad/screenshot", 3, params), root)) return 0;
  std::this_thread::sleep_for(kTaskSettle);
  int64_t taskId = 0;
  if (!ReadTaskId(root, taskId)) return 0;

  if (!Accepted(PostRelay(u"command/pad/screenshot-info", 3, TaskIdsParams(taskId)), root)) return 0;
  AnswerReader read(root);
  const CString address = read.Text("data.data[0].url");
  if (!read.ok()) return 0;
  url = WithoutBackslashes(address);
  return 1;
}

BOOL ApiRebootDevice(CString padCode) {
  RequestOutcome outcome;
  return ApiRebootDevice(std::move(padCode), outcome);
}

BOOL ApiRebootDevice(CString padCode, RequestOutcome& outcome) {
  outcome = SendAct(RelayBody(u"distribute/device/reboot", 2, PadCodeParams(padCode)));
  return outcome.ok() ? 1 : 0;
}

BOOL ApiResetDevice(CString padCode) {
  RequestOutcome outcome;
  return ApiResetDevice(std::move(padCode), outcome);
}

BOOL ApiResetDevice(CString padCode, RequestOutcome& outcome) {
  outcome = SendAct(ResetDeviceBody(padCode));
  return outcome.ok() ? 1 : 0;
}

BOOL ApiPadFileUpload(CString padCode, CString fileUrl) {
  return ApiPadFileUpload(padCode, fileUrl, UK_GetFileName(fileUrl));
}

BOOL ApiPadFileUpload(CString padCode, CString fileUrl, CString fileName) {
  const CString params = u"{\"padCodes\":[\"" + JsonEscape(padCode) + u"\"], \"fileUrl\":\"" + JsonEscape(fileUrl) +
                         u"\", \"fileName\":\"" + JsonEscape(fileName) + u"\",\"autoInstall\":1}";
  Json::Value root;
  if (!Accepted(PostRelay(u"command/pad/fileupload", 3, params), root)) return 0;
  std::this_thread::sleep_for(kTaskSettle);
  int64_t taskId = 0;
  if (!ReadTaskId(root, taskId)) return 0;
  return ParseServiceJson(PostRelay(u"command/pad/fileupload-info", 3, TaskIdsParams(taskId)).body, root) ? 1 : 0;
}

BOOL ApiNewPad(std::vector<DeviceModelInfo> models) {
  std::vector<CString> refused;
  RequestOutcome outcome;
  return ApiNewPad(std::move(models), refused, outcome);
}

BOOL ApiNewPad(std::vector<DeviceModelInfo> models, std::vector<CString>& refused, RequestOutcome& outcome) {
  refused.clear();
  outcome = {RequestFailure::kRefused, {}};
  if (models.empty()) return 0;
  CString padModels;
  if (!PadModelsText(models, padModels)) return 0;
  const ServiceAnswer answer = PostRelay(u"distribute/pad/new-pad", 3, u"{\"padModels\":" + padModels + u"}");
  const bool accepted = Contains(answer.body, kMsgOk);
  outcome = RelayOutcome(answer, accepted);
  if (accepted) return 1;
  Json::Value root;
  if (!ParseServiceJson(answer.body, root)) return 0;
  AnswerReader read(root);
  const Json::Value& named = read.Array("data.data");
  for (Json::ArrayIndex i = 0; read.ok() && i < named.size(); ++i) {
    AnswerReader item(named[i]);
    const CString padCode = item.Text("padCode");
    if (item.ok() && !padCode.IsEmpty()) refused.push_back(padCode);
  }
  return 0;
}
