/*
 * Serves the account endpoints: password, SMS-code and WeChat QR logins, profile reads and edits,
 * and a version query. Each API route is wrapped by Guarded, with the login routes marked public.
 * Every successful login ends in OpenSession, which stores a random token against the account, and
 * in LoginData, which returns that token as "apiAuth" for later requests to send. A WeChat login
 * is a pending entry keyed by a random state: WeChatQr creates it, /wechat/scan or enough polls
 * approve it, and WeChatState turns it into a session once. All store access happens inside
 * ctx.store.With.
 */
#include "api_common.h"
#include "api_routes.h"
#include "images.h"

namespace cloudsim {

namespace {

// Starts a session for `account` and returns its token (store locked by caller).
std::string OpenSession(StoreData& d, int64_t account) {
  // The token is 32 characters drawn from 36 symbols, and it is the only key into the session map.
  std::string token = RandomToken(32);
  d.sessions[token] = account;
  return token;
}

Json::Value LoginData(const std::string& token, const Account& a) {
  Json::Value data;
  data["apiAuth"] = token;
  data["id"] = Json::Int64(a.id);
  data["nickname"] = a.nickname;
  return data;
}

bool LooksLikePhoneNumber(const std::string& phone) {
  // Only 5 to 20 plain digits pass, so "13800000000" is accepted but "+8613800000000" and
  // "138-0000" are not.
  if (phone.size() < 5 || phone.size() > 20) return false;
  for (char c : phone)
    if (c < '0' || c > '9') return false;
  return true;
}

void PasswordLogin(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto body = BodyObject(req, res);
  if (!body) return;
  std::string username, password;
  if (!TextMember(*body, "username", username) || !TextMember(*body, "password", password))
    return Reply(res, kCodeFailed, kMsgBadParams);
  ctx.store.With([&](StoreData& d) {
    Account* a = d.FindAccountByName(username);
    // An unknown name and a wrong password give the same message.
    if (!a || a->password != password) return Reply(res, kCodeFailed, "账号或密码错误");
    Reply(res, kCodeOk, kMsgLoggedIn, LoginData(OpenSession(d, a->id), *a));
  });
}

void CodeLogin(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto body = BodyObject(req, res);
  if (!body) return;
  std::string phone, code;
  if (!TextMember(*body, "phone", phone) || !TextMember(*body, "verifycode", code))
    return Reply(res, kCodeFailed, kMsgBadParams);
  // Every phone shares the one code from settings, and it is checked before the store is locked.
  if (code != ctx.settings.sms_code) return Reply(res, kCodeFailed, "验证码错误");
  ctx.store.With([&](StoreData& d) {
    Account* a = d.FindAccountByPhone(phone);
    if (!a) return Reply(res, kCodeFailed, "账号不存在");
    Reply(res, kCodeOk, kMsgLoggedIn, LoginData(OpenSession(d, a->id), *a));
  });
}

void WeChatQr(ServiceContext& ctx, httplib::Response& res) {
  const std::string state = RandomToken(16);
  const std::string name = "qr/wechat_" + state + ".png";
  // The QR encodes the scan URL carrying the state, and the PNG is kept in ctx.files under the qr/
  // name so the files route can serve it.
  std::string png = QrPng(ctx.BaseUrl() + "wechat/scan?state=" + state);
  if (png.empty()) return Reply(res, kCodeFailed, "二维码生成失败");
  ctx.files.Put(name, std::move(png));
  ctx.store.With([&](StoreData& d) {
    // Codes shown and never polled are forgotten beyond a bound.
    if (d.wechat.size() >= 1000) d.wechat.erase(d.wechat.begin());
    // A new entry starts with no polls and unapproved, and it logs in as the first account in the
    // store.
    d.wechat[state] = WeChatLogin{0, false, d.accounts.front().id};
  });
  Json::Value data;
  data["qrUrl"] = ctx.BaseUrl() + "files/" + name;
  data["state"] = state;
  Reply(res, kCodeOk, kMsgDone, data);
}

void WeChatState(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res) {
  const std::string state = req.get_param_value("state");
  ctx.store.With([&](StoreData& d) {
    auto it = d.wechat.find(state);
    if (it == d.wechat.end()) return Reply(res, kCodeFailed, "二维码已失效");
    WeChatLogin& login = it->second;
    // Polls are counted even before approval: with wechat_polls 3, the first two polls answer
    // "等待扫码" and the third logs in though nobody scanned.
    if (++login.polls >= ctx.settings.wechat_polls) login.approved = true;
    if (!login.approved) return Reply(res, kCodeFailed, "等待扫码");
    const Account* a = d.FindAccount(login.account);
    // The entry is erased before the account check, so each state yields at most one session and
    // any later poll finds "二维码已失效".
    d.wechat.erase(it);
    if (!a) return Reply(res, kCodeFailed, "账号不存在");
    Reply(res, kCodeOk, kMsgLoggedIn, LoginData(OpenSession(d, a->id), *a));
  });
}

}  // namespace

void MountAccountRoutes(httplib::Server& server, ServiceContext& ctx) {
  // This validates the phone only; no message is sent, and the code accepted later is the fixed
  // one from settings.
  server.Post("/api/Login/sendVerifyCode", Guarded(ctx, true, [&](const auto& req, auto& res, int64_t) {
    auto body = BodyObject(req, res);
    if (!body) return;
    std::string phone;
    if (!TextMember(*body, "phone", phone) || !LooksLikePhoneNumber(phone))
      return Reply(res, kCodeFailed, "手机号格式错误");
    Reply(res, kCodeOk, kMsgSmsSent);
  }));
  server.Post("/api/Login/index",
              Guarded(ctx, true, [&](const auto& req, auto& res, int64_t) { PasswordLogin(ctx, req, res); }));
  server.Post("/api/Login/loginByVerifyCode",
              Guarded(ctx, true, [&](const auto& req, auto& res, int64_t) { CodeLogin(ctx, req, res); }));
  server.Post("/api/ThirdLogin/getWxPcQr",
              Guarded(ctx, true, [&](const auto&, auto& res, int64_t) { WeChatQr(ctx, res); }));
  server.Get("/api/ThirdLogin/getWxPcState",
             Guarded(ctx, true, [&](const auto& req, auto& res, int64_t) { WeChatState(ctx, req, res); }));
  server.Get("/api/PcIndex/listUpgrade", Guarded(ctx, true, [&](const auto&, auto& res, int64_t) {
    Json::Value data;
    // With returns the lambda's result, so the version is read under the store's lock.
    data["pc_version"] = ctx.store.With([](StoreData& d) { return d.pc_version; });
    Reply(res, kCodeOk, kMsgDone, data);
  }));

  // What the WeChat app opens when the login QR is scanned.
  server.Get("/wechat/scan", [&](const httplib::Request& req, httplib::Response& res) {
    // This route is not wrapped by Guarded, so it needs no Access-Token and no fault applies;
    // marking the entry approved lets the next WeChatState poll log in.
    const bool known = ctx.store.With([&](StoreData& d) {
      auto it = d.wechat.find(req.get_param_value("state"));
      if (it == d.wechat.end()) return false;
      it->second.approved = true;
      return true;
    });
    Reply(res, known ? kCodeOk : kCodeFailed, known ? "已确认登录" : "二维码已失效");
  });

  // Registered with public_route false, so `account` is the id of a live session and never 0.
  server.Get("/api/Login/getUserInfo", Guarded(ctx, false, [&](const auto&, auto& res, int64_t account) {
    ctx.store.With([&](StoreData& d) {
      const Account* a = d.FindAccount(account);
      if (!a) return Reply(res, kCodeFailed, "账号不存在");
      Json::Value data;
      data["id"] = Json::Int64(a->id);
      data["phone"] = a->phone;
      data["nickname"] = a->nickname;
      data["username"] = a->username;
      Reply(res, kCodeOk, kMsgDone, data);
    });
  }));
  server.Post("/api/Index/updateUser", Guarded(ctx, false, [&](const auto& req, auto& res, int64_t account) {
    auto body = BodyObject(req, res);
    if (!body) return;
    std::string nickname;
    // An empty nickname is refused as a bad parameter.
    if (!TextMember(*body, "nickname", nickname) || nickname.empty()) return Reply(res, kCodeFailed, kMsgBadParams);
    ctx.store.With([&](StoreData& d) {
      d.FindAccount(account)->nickname = nickname;
    });
    Reply(res, kCodeOk, kMsgSuccess);
  }));
  server.Post("/api/Login/setPwd", Guarded(ctx, false, [&](const auto& req, auto& res, int64_t account) {
    auto body = BodyObject(req, res);
    if (!body) return;
    std::string password, code;
    if (!TextMember(*body, "password", password) || !TextMember(*body, "verifycode", code) || password.empty())
      return Reply(res, kCodeFailed, kMsgBadParams);
    if (code != ctx.settings.sms_code) return Reply(res, kCodeFailed, "验证码错误");
    ctx.store.With([&](StoreData& d) {
      d.FindAccount(account)->password = password;
    });
    Reply(res, kCodeOk, kMsgSuccess);
  }));
  server.Post("/api/Login/bindPhone", Guarded(ctx, false, [&](const auto& req, auto& res, int64_t account) {
    auto body = BodyObject(req, res);
    if (!body) return;
    std::string phone, code;
    if (!TextMember(*body, "phone", phone) || !TextMember(*body, "verifycode", code) || !LooksLikePhoneNumber(phone))
      return Reply(res, kCodeFailed, kMsgBadParams);
    if (code != ctx.settings.sms_code) return Reply(res, kCodeFailed, "验证码错误");
    ctx.store.With([&](StoreData& d) {
      const Account* holder = d.FindAccountByPhone(phone);
      // A phone already bound to another account is refused, while binding the account's own
      // number again succeeds.
      if (holder && holder->id != account) return Reply(res, kCodeFailed, kMsgPhoneTaken);
      d.FindAccount(account)->phone = phone;
      Reply(res, kCodeOk, kMsgSuccess);
    });
  }));
}

}  // namespace cloudsim
