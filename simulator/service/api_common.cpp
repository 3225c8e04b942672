/*
 * Builds the JSON answer envelope and the wrapper that every API route passes through, plus
 * helpers that read request members. Guarded runs each request in a fixed order. ApplyFaultBefore
 * may answer it outright; otherwise Checked tests the Access-Token header and resolves Api-Auth to
 * an account id, and the route writes its reply. Last, a fault kept for afterwards reshapes that
 * reply. SessionRoute is Guarded for routes that require a session.
 */
#include "api_common.h"

#include "answer_faults.h"
#include "json_text.h"
#include "json_writer.h"

#include <charconv>
#include <random>
#include <sstream>

namespace cloudsim {

void Reply(httplib::Response& res, int code, const std::string& msg, Json::Value data) {
  Json::Value root(Json::objectValue);
  root["code"] = code;
  root["msg"] = msg;
  root["data"] = std::move(data);
  // The status is always 200; success or failure travels in "code".
  res.status = 200;
  res.set_content(WriteJson(root), "application/json; charset=utf-8");
}

void ReplyWithDataText(httplib::Response& res, int code, const std::string& msg, const std::string& data_text) {
  JsonWriter head;
  head.BeginObject().Member("code", code).Key("data");
  JsonWriter tail;
  tail.BeginObject().Member("msg", msg).EndObject();
  // tail is {"msg":"…"}: its members follow "data" in the same object.
  std::string text = head.Take() + data_text + "," + tail.text().substr(1);
  res.status = 200;
  res.set_content(std::move(text), "application/json; charset=utf-8");
}

namespace {

// The header checks, then the route.
void Checked(ServiceContext& ctx, bool public_route, const AccountRoute& route, const httplib::Request& req,
             httplib::Response& res) {
  if (req.get_header_value("Access-Token") != ctx.settings.access_token) return Reply(res, kCodeNotAuthorized, "非法请求");
  // A client may carry an older "Api-Auth" line beside the current one;
  // the last one that names a live session counts.
  int64_t account = 0;
  auto [first, last] = req.headers.equal_range("Api-Auth");
  // All Api-Auth lines are resolved under a single lock.
  ctx.store.With([&](StoreData& d) {
    for (auto it = first; it != last; ++it)
      if (auto id = d.SessionAccount(it->second)) account = *id;
  });
  // Public routes still receive the id of any live session, or 0.
  if (!public_route && account == 0) return Reply(res, kCodeNotAuthorized, "请先登录");
  route(req, res, account);
}

}  // namespace

httplib::Server::Handler Guarded(ServiceContext& ctx, bool public_route, AccountRoute route) {
  return [&ctx, public_route, route = std::move(route)](const httplib::Request& req, httplib::Response& res) {
    std::optional<Fault> after;
    // When a fault answers the request, the header checks and the route are skipped.
    if (ApplyFaultBefore(ctx, req, res, after)) return;
    Checked(ctx, public_route, route, req, res);
    // After-faults reshape whatever Checked wrote, refusals such as "请先登录" included.
    if (after) ApplyFaultAfter(*after, res);
  };
}

httplib::Server::Handler SessionRoute(ServiceContext& ctx, SessionHandler handler) {
  return Guarded(ctx, false, [&ctx, handler](const httplib::Request& req, httplib::Response& res, int64_t account) {
    handler(ctx, req, res, account);
  });
}

std::optional<Json::Value> BodyObject(const httplib::Request& req, httplib::Response& res) {
  Json::Value body;
  if (!ParseJson(req.body, body) || !body.isObject()) {
    Reply(res, kCodeFailed, kMsgBadParams);
    return std::nullopt;
  }
  return body;
}

bool TextMember(const Json::Value& body, const char* key, std::string& out) {
  const Json::Value& v = body[key];
  if (!v.isString()) return false;
  out = v.asString();
  return true;
}

bool ParseInteger(const std::string& text, int64_t& out) {
  if (text.empty()) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars takes no '+', so one is skipped; ptr == end rejects trailing text such as "12a",
  // and an out-of-range value fails through ec.
  if (*begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end;
}

bool ParseIdList(const std::string& text, std::vector<int64_t>& ids) {
  std::stringstream in(text);
  std::string item;
  // "12,15" gives 12 and 15, "12,,15" fails on the empty item, and a trailing comma adds nothing;
  // ids are appended to whatever the vector already holds.
  while (std::getline(in, item, ',')) {
    int64_t id = 0;
    if (!ParseInteger(item, id)) return false;
    ids.push_back(id);
  }
  return true;
}

bool IntegerMember(const Json::Value& body, const char* key, int64_t& out) {
  const Json::Value& v = body[key];
  if (v.isIntegral()) {
    out = v.asInt64();
    return true;
  }
  // Both 7 and "7" are accepted.
  return v.isString() && ParseInteger(v.asString(), out);
}

std::string RandomToken(size_t length) {
  // Each thread has its own engine, seeded once, so no lock is needed.
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  static constexpr char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // kChars holds 36 symbols plus its terminator, so picks run from 0 to 35.
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  std::string token;
  for (size_t i = 0; i < length; ++i) token += kChars[pick(engine)];
  return token;
}

}  // namespace cloudsim
