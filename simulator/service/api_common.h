// Shared pieces of the API routes: the answer envelope, the header checks
// and reading request bodies.
#pragma once

#include "service_context.h"

#include <httplib.h>
#include <json/json.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cloudsim {

// Codes of the answer envelope.
inline constexpr int kCodeOk = 1;
inline constexpr int kCodeFailed = 0;
inline constexpr int kCodeNotAuthorized = -1;
inline constexpr int kCodeNotEnoughDevices = -25;

// Literal "msg" texts that clients test.
inline constexpr const char* kMsgSuccess = "成功";
inline constexpr const char* kMsgDone = "操作成功";
inline constexpr const char* kMsgLoggedIn = "登录成功";
inline constexpr const char* kMsgSmsSent = "发送成功";
inline constexpr const char* kMsgPhoneTaken = "已经存在该手机号";
inline constexpr const char* kMsgBadParams = "参数错误";

// {"code":…,"data":…,"msg":…} with status 200.
void Reply(httplib::Response& res, int code, const std::string& msg, Json::Value data = Json::objectValue);

// The same envelope around "data" written already as JSON text.
void ReplyWithDataText(httplib::Response& res, int code, const std::string& msg, const std::string& data_text);

// Whom a request speaks for: the account of its session, 0 before login.
using AccountRoute = std::function<void(const httplib::Request&, httplib::Response&, int64_t account)>;

// Wraps a route with the header checks: "Access-Token" always, and a live
// session in "Api-Auth" unless `public_route`.
httplib::Server::Handler Guarded(ServiceContext& ctx, bool public_route, AccountRoute route);

// A route that works on the service's state for the account of a live session.
using SessionHandler = void (*)(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res,
                                int64_t account);
httplib::Server::Handler SessionRoute(ServiceContext& ctx, SessionHandler handler);

// The body as a JSON object; answers "参数错误" and returns nothing when it is not one.
std::optional<Json::Value> BodyObject(const httplib::Request& req, httplib::Response& res);

// Members read as the clients send them: texts, and numbers written as texts.
bool TextMember(const Json::Value& body, const char* key, std::string& out);
bool IntegerMember(const Json::Value& body, const char* key, int64_t& out);
// A decimal integer text (optional sign), nothing else.
bool ParseInteger(const std::string& text, int64_t& out);
// "12,15,16": the ids of a comma-separated list (none for an empty text);
// false when an item is not an integer.
bool ParseIdList(const std::string& text, std::vector<int64_t>& ids);

// A fresh random token of `length` characters from [0-9a-z].
std::string RandomToken(size_t length);

}  // namespace cloudsim
