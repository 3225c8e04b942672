// The relay path: actions passed on to the phones' vendor. The vendor's
// answer sits in "data": {"code":0,"msg":"ok","data":[...]} when accepted,
// another code with an empty list when refused (a refused new identity lists
// the phones that may not be changed).
#include "api_common.h"
#include "api_routes.h"
#include "json_text.h"
#include "pushed_files.h"

#include <map>

namespace cloudsim {

namespace {

// Vendor codes go in the inner "code". The service's own code stays kCodeOk even for a refusal.
constexpr int kVendorOk = 0;
constexpr int kVendorBadRequest = 2001;
constexpr int kVendorUnknownPad = 2020;
constexpr int kVendorUnknownTask = 2031;

// Wraps the vendor answer as the data of an ordinary successful reply. A null list becomes [], so
// "data" is always an array.
void VendorReply(httplib::Response& res, int vendor_code, const std::string& vendor_msg, Json::Value list) {
  Json::Value vendor;
  vendor["code"] = vendor_code;
  vendor["msg"] = vendor_msg;
  vendor["data"] = list.isNull() ? Json::Value(Json::arrayValue) : std::move(list);
  Reply(res, kCodeOk, kMsgDone, vendor);
}

void Refuse(httplib::Response& res, int vendor_code, const std::string& why) {
  VendorReply(res, vendor_code, why, Json::arrayValue);
}

bool MayUse(StoreData& d, int64_t account, const std::string& padcode) {
  const Phone* p = d.FindPhoneByCode(padcode);
  // True for the owner or for the account that received the phone's share. An unknown code gives
  // false.
  return p && (p->owner == account || d.ReceivedShare(account, p->id));
}

// Phone codes of "padCodes" (an array of texts), all usable by the account.
bool PadCodes(ServiceContext& ctx, const Json::Value& params, int64_t account, std::vector<std::string>& codes) {
  // Codes are collected first and then all checked in one lock. A single code the account may not
  // use fails the whole request, and duplicates are kept.
  const Json::Value& list = params["padCodes"];
  if (!list.isArray() || list.empty()) return false;
  for (const auto& c : list) {
    if (!c.isString()) return false;
    codes.push_back(c.asString());
  }
  return ctx.store.With([&](StoreData& d) {
    for (const auto& c : codes)
      if (!MayUse(d, account, c)) return false;
    return true;
  });
}

// Task ids of "taskIds": decimal texts (as both clients send them) or numbers.
bool TaskIds(const Json::Value& params, std::vector<int64_t>& ids) {
  const Json::Value& list = params["taskIds"];
  if (!list.isArray() || list.empty()) return false;
  for (const auto& t : list) {
    int64_t id = 0;
    // 12 and "12" both give 12. A fraction or any other type fails the whole list.
    if (t.isIntegral()) id = t.asInt64();
    else if (!t.isString() || !ParseInteger(t.asString(), id)) return false;
    ids.push_back(id);
  }
  return true;
}

void Screenshot(ServiceContext& ctx, const Json::Value& params, int64_t account, httplib::Response& res) {
  std::vector<std::string> codes;
  if (!PadCodes(ctx, params, account, codes)) return Refuse(res, kVendorUnknownPad, "padCode不存在");
  Json::Value list(Json::arrayValue);
  for (const auto& code : codes) {
    // A picture given to the service for this phone takes precedence. Only without one is the
    // phone's live screen taken.
    SharedBytes picture = ctx.given_screens.Of(code);
    std::string png;
    if (!picture && ctx.phones->ScreenshotPng(code, png)) picture = std::make_shared<const std::string>(std::move(png));
    // With no picture, url stays empty and the task is added with an empty url and false.
    std::string url;
    if (picture) {
      // The random token gives each shot of the same phone its own file name.
      const std::string name = "shots/" + code + "_" + RandomToken(12) + ".png";
      ctx.files.Put(name, std::move(picture));
      url = ctx.BaseUrl() + "files/" + name;
    }
    // Each code gets its own task, added in a separate lock.
    const int64_t task = ctx.store.With([&](StoreData& d) {
      return d.AddTask(RelayTask{"command/pad/screenshot", code, url, !url.empty()});
    });
    Json::Value item;
    item["taskId"] = Json::Int64(task);
    item["padCode"] = code;
    list.append(item);
  }
  VendorReply(res, kVendorOk, "ok", list);
}

void TaskInfo(ServiceContext& ctx, const Json::Value& params, const std::string& act, httplib::Response& res) {
  std::vector<int64_t> ids;
  if (!TaskIds(params, ids)) return Refuse(res, kVendorBadRequest, "taskIds无效");
  Json::Value list(Json::arrayValue);
  const bool known = ctx.store.With([&](StoreData& d) {
    for (int64_t id : ids) {
      auto it = d.tasks.find(id);
      // An unknown id, or one made by a different act, fails the whole request, and no partial
      // list is returned.
      if (it == d.tasks.end() || it->second.act != act) return false;
      Json::Value item;
      item["taskId"] = Json::Int64(id);
      item["padCode"] = it->second.padcode;
      // Screenshot entries carry the url, which is empty when no picture was found. Upload entries
      // carry a status instead.
      if (act == "command/pad/screenshot") item["url"] = it->second.url;
      // 1: on its way, 3: done, -1: the file could not be fetched
      else item["taskStatus"] = it->second.pending ? 1 : it->second.delivered ? 3 : -1;
      list.append(item);
    }
    return true;
  });
  if (!known) return Refuse(res, kVendorUnknownTask, "任务不存在");
  VendorReply(res, kVendorOk, "ok", list);
}

void FileUpload(ServiceContext& ctx, const Json::Value& params, int64_t account, httplib::Response& res) {
  std::vector<std::string> codes;
  if (!PadCodes(ctx, params, account, codes)) return Refuse(res, kVendorUnknownPad, "padCode不存在");
  // Both must be texts; their content is not checked here.
  if (!params["fileUrl"].isString() || !params["fileName"].isString())
    return Refuse(res, kVendorBadRequest, "fileUrl无效");
  const std::string url = params["fileUrl"].asString();
  const std::string name = params["fileName"].asString();
  Json::Value list(Json::arrayValue);
  std::vector<int64_t> tasks;
  for (const auto& code : codes) {
    const int64_t task = ctx.store.With([&](StoreData& d) {
      d.relay_events.push_back("fileupload " + code + " " + name);
      RelayTask pending{"command/pad/fileupload", code, url};
      // Marked pending so the info act reports 1 until the push below finishes.
      pending.pending = true;
      return d.AddTask(pending);
    });
    tasks.push_back(task);
    Json::Value item;
    item["taskId"] = Json::Int64(task);
    item["padCode"] = code;
    list.append(item);
  }
  // The phones fetch the file after the answer, however large it is.
  ctx.pushes.Start([&ctx, url, name, codes, tasks] {
    const bool fetched = PushFileToPhones(ctx, url, name, codes);
    ctx.store.With([&](StoreData& d) {
      for (int64_t id : tasks) {
        auto it = d.tasks.find(id);
        if (it == d.tasks.end()) continue;
        it->second.pending = false;
        // The single fetched result applies to every task of this push. A task no longer in the
        // store is skipped.
        it->second.delivered = fetched;
      }
    });
  });
  VendorReply(res, kVendorOk, "ok", list);
}

void DeviceAction(ServiceContext& ctx, const Json::Value& params, int64_t account, bool reset,
                  httplib::Response& res) {
  const Json::Value& code = params["padCode"];
  if (!code.isString()) return Refuse(res, kVendorBadRequest, "padCode无效");
  // The permission check and the event log happen in one lock, so an event is recorded only for an
  // allowed action.
  const bool allowed = ctx.store.With([&](StoreData& d) {
    if (!MayUse(d, account, code.asString())) return false;
    d.relay_events.push_back(std::string(reset ? "reset " : "reboot ") + code.asString());
    return true;
  });
  if (!allowed) return Refuse(res, kVendorUnknownPad, "padCode不存在");
  // The phone is reset or rebooted after the lock is released.
  if (reset) ctx.phones->Reset(code.asString());
  else ctx.phones->Reboot(code.asString());
  Json::Value item;
  item["padCode"] = code;
  Json::Value list(Json::arrayValue);
  list.append(item);
  VendorReply(res, kVendorOk, "ok", list);
}

// Only the owner may give a phone a new identity, not an account it is shared with.
void NewPad(ServiceContext& ctx, const Json::Value& params, int64_t account, httplib::Response& res) {
  const Json::Value& models = params["padModels"];
  if (!models.isArray() || models.empty()) return Refuse(res, kVendorBadRequest, "padModels无效");
  Json::Value list(Json::arrayValue);
  // A refusal names the phones the account may not change, as results name them.
  Json::Value refused(Json::arrayValue);
  bool malformed = false;
  const bool allowed = ctx.store.With([&](StoreData& d) {
    for (const auto& m : models) {
      // A model that is not an object, or that has any member that is not text, ends the scan as
      // malformed.
      if (!m.isObject() || !m["padCode"].isString()) return malformed = true, false;
      for (const auto& key : m.getMemberNames())
        if (!m[key].isString()) return malformed = true, false;
      const Phone* p = d.FindPhoneByCode(m["padCode"].asString());
      // Unknown or unowned phones are gathered rather than refused at once, so the refusal names
      // all of them.
      if (!p || p->owner != account) {
        Json::Value item;
        item["padCode"] = m["padCode"];
        refused.append(item);
      }
    }
    // Events are logged only when every model passed.
    if (!refused.empty()) return false;
    for (const auto& m : models) {
      d.relay_events.push_back("new-pad " + m["padCode"].asString() + " " + m.get("model", "").asString());
      Json::Value item;
      item["padCode"] = m["padCode"];
      list.append(item);
    }
    return true;
  });
  // A malformed request answers with an empty list, even if refused phones were gathered before
  // the bad model.
  if (!allowed) return VendorReply(res, kVendorUnknownPad, "padCode不存在", malformed ? Json::arrayValue : refused);
  for (const auto& m : models) {
    std::map<std::string, std::string> fields;
    // Every text member except padCode becomes an identity field of the phone.
    for (const auto& key : m.getMemberNames())
      if (key != "padCode") fields[key] = m[key].asString();
    ctx.phones->SetIdentity(m["padCode"].asString(), fields);
  }
  VendorReply(res, kVendorOk, "ok", list);
}

void Relay(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  auto body = BodyObject(req, res);
  if (!body) return;
  Json::Value params;
  const Json::Value& act = (*body)["act"];
  const Json::Value& version = (*body)["auth_ver"];
  // params is itself JSON text inside the body, and it must parse to an object.
  if (!act.isString() || !version.isInt() || !(*body)["params"].isString() ||
      !ParseJson((*body)["params"].asString(), params) || !params.isObject())
    return Refuse(res, kVendorBadRequest, "参数错误");
  const std::string name = act.asString();
  // Calling rfind from position 0 tests for the prefix only.
  const bool device_act = name.rfind("distribute/device/", 0) == 0;
  // Device acts need auth_ver 2 and all others need 3. So "distribute/device/reboot" needs 2,
  // while "distribute/pad/new-pad" needs 3 because it lacks the prefix.
  if (version.asInt() != (device_act ? 2 : 3)) return Refuse(res, kVendorBadRequest, "auth_ver无效");
  if (name == "command/pad/screenshot") return Screenshot(ctx, params, account, res);
  if (name == "command/pad/screenshot-info") return TaskInfo(ctx, params, "command/pad/screenshot", res);
  if (name == "command/pad/fileupload") return FileUpload(ctx, params, account, res);
  if (name == "command/pad/fileupload-info") return TaskInfo(ctx, params, "command/pad/fileupload", res);
  if (name == "distribute/device/reboot") return DeviceAction(ctx, params, account, false, res);
  if (name == "distribute/device/reset") return DeviceAction(ctx, params, account, true, res);
  if (name == "distribute/pad/new-pad") return NewPad(ctx, params, account, res);
  // Any other act is refused as unknown.
  Refuse(res, kVendorBadRequest, "act无效");
}

}  // namespace

void MountRelayRoutes(httplib::Server& server, ServiceContext& ctx) {
  server.Post("/api/Vcore/vCore", Guarded(ctx, false, [&](const auto& req, auto& res, int64_t account) {
    Relay(ctx, req, res, account);
  }));
}

}  // namespace cloudsim
