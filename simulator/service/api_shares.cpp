// Sharing a phone with another account: directly by account id, or by a
// code that the other account redeems. A phone has at most one share.
#include "api_common.h"
#include "api_routes.h"

#include <algorithm>
#include <cctype>

namespace cloudsim {

namespace {

// The auth_code of every direct share. Redeeming or cancelling by code refuses this text, so a
// direct share cannot be taken over by code.
inline constexpr const char* kDirectShare = "直接授权";

// Days asked for must fit into the phone's remaining whole days.
bool CheckShareable(StoreData& d, int64_t account, int64_t phone_id, int64_t days, httplib::Response& res) {
  const Phone* p = d.FindPhone(phone_id);
  // Each refusal sets the reply itself, so callers just return on false.
  if (!p || p->owner != account) return Reply(res, kCodeFailed, "云手机不存在"), false;
  // A phone that is already shared is refused, which keeps at most one share per phone.
  if (d.ShareOfPhone(phone_id)) return Reply(res, kCodeFailed, "该云手机已授权"), false;
  // Only whole days count: 100 remaining hours allow at most 100 / 24 = 4 days, so 5 is refused.
  if (days < 1 || days > p->remain_hours / 24) return Reply(res, kCodeFailed, "授权天数无效"), false;
  return true;
}

void ShareDirectly(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  auto body = BodyObject(req, res);
  if (!body) return;
  int64_t phone_id = 0, days = 0, receiver = 0;
  if (!IntegerMember(*body, "phone_id", phone_id) || !IntegerMember(*body, "days", days) ||
      !IntegerMember(*body, "id", receiver))
    return Reply(res, kCodeFailed, kMsgBadParams);
  ctx.store.With([&](StoreData& d) {
    if (!CheckShareable(d, account, phone_id, days, res)) return;
    // Sharing with oneself or with an unknown account is refused.
    if (receiver == account || !d.FindAccount(receiver)) return Reply(res, kCodeFailed, "授权账号不存在");
    // A direct share is received at once: it gets an auth_phone_id and lands in the receiver's
    // first group.
    d.shares.push_back({d.NewId(), phone_id, kDirectShare, d.NewId(), int(days), NowText(), receiver,
                        d.FirstGroupOf(receiver)});
    Reply(res, kCodeOk, kMsgSuccess);
  });
}

std::string NewShareCode(StoreData& d) {
  for (;;) {
    std::string code = RandomToken(8);
    // Eight random characters, upper-cased; the cast keeps toupper's argument in range.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    // The code is compared only with current shares, and on a clash a new code is drawn.
    bool taken = std::any_of(d.shares.begin(), d.shares.end(), [&](const PhoneShare& s) { return s.auth_code == code; });
    if (!taken) return code;
  }
}

void ShareByCode(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  auto body = BodyObject(req, res);
  if (!body) return;
  int64_t phone_id = 0, days = 0;
  if (!IntegerMember(*body, "phone_id", phone_id) || !IntegerMember(*body, "days", days))
    return Reply(res, kCodeFailed, kMsgBadParams);
  ctx.store.With([&](StoreData& d) {
    if (!CheckShareable(d, account, phone_id, days, res)) return;
    // Not yet received: receiver, receiver group and auth_phone_id stay 0 until the code is
    // redeemed.
    PhoneShare share{d.NewId(), phone_id, NewShareCode(d), 0, int(days), NowText(), 0, 0};
    d.shares.push_back(share);
    Json::Value data;
    data["auth_code"] = share.auth_code;
    Reply(res, kCodeOk, kMsgSuccess, data);
  });
}

void RedeemCode(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  auto body = BodyObject(req, res);
  if (!body) return;
  std::string code;
  // Empty codes and the direct-share text are refused before the store is searched.
  if (!TextMember(*body, "auth_code", code) || code.empty() || code == kDirectShare)
    return Reply(res, kCodeFailed, "授权码无效");
  ctx.store.With([&](StoreData& d) {
    for (auto& s : d.shares) {
      if (s.auth_code != code) continue;
      const Phone* p = d.FindPhone(s.phone_id);
      // A code that was already redeemed, whose phone is gone, or that belongs to the account's
      // own phone stops the search and answers as invalid.
      if (s.receiver || !p || p->owner == account) break;
      s.receiver = account;
      s.receiver_group = d.FirstGroupOf(account);
      // The received share gets its own handle, which cancelPhoneAuth accepts later.
      s.auth_phone_id = d.NewId();
      return Reply(res, kCodeOk, kMsgSuccess);
    }
    Reply(res, kCodeFailed, "授权码无效");
  });
}

// The owner withdraws a share, or its receiver gives it back.
template <class Match>
void Withdraw(ServiceContext& ctx, httplib::Response& res, int64_t account, Match match) {
  ctx.store.With([&](StoreData& d) {
    auto it = std::find_if(d.shares.begin(), d.shares.end(), [&](const PhoneShare& s) {
      const Phone* p = d.FindPhone(s.phone_id);
      // Either side may withdraw: the receiver, or the owner of the shared phone. Only the first
      // match is removed.
      return match(s) && (s.receiver == account || (p && p->owner == account));
    });
    if (it == d.shares.end()) return Reply(res, kCodeFailed, "授权不存在");
    // Erasing removes the share entirely, so the phone can be shared again.
    d.shares.erase(it);
    Reply(res, kCodeOk, kMsgSuccess);
  });
}

void CancelCode(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  auto body = BodyObject(req, res);
  if (!body) return;
  std::string code;
  if (!TextMember(*body, "auth_code", code) || code.empty() || code == kDirectShare)
    return Reply(res, kCodeFailed, kMsgBadParams);
  Withdraw(ctx, res, account, [&](const PhoneShare& s) { return s.auth_code == code; });
}

void CancelDirect(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  auto body = BodyObject(req, res);
  if (!body) return;
  int64_t handle = 0;
  // Handles must be positive, because unredeemed shares keep auth_phone_id 0 and a 0 would
  // otherwise match them.
  if (!IntegerMember(*body, "auth_phone_id", handle) || handle <= 0) return Reply(res, kCodeFailed, kMsgBadParams);
  // Its receiver may also name the phone by the id its phone list shows.
  Withdraw(ctx, res, account, [&](const PhoneShare& s) {
    // Matching by phone_id is open only to the receiver; an owner must give the handle.
    return s.auth_phone_id == handle || (s.receiver == account && s.phone_id == handle);
  });
}

}  // namespace

void MountShareRoutes(httplib::Server& server, ServiceContext& ctx) {
  server.Post("/api/Index/applyPhoneAuth", SessionRoute(ctx, ShareDirectly));
  server.Post("/api/Index/addPhoneAuthCode", SessionRoute(ctx, ShareByCode));
  server.Post("/api/Index/applyPhoneAuthCode", SessionRoute(ctx, RedeemCode));
  server.Post("/api/Index/cancelPhoneAuthCode", SessionRoute(ctx, CancelCode));
  server.Post("/api/Index/cancelPhoneAuth", SessionRoute(ctx, CancelDirect));
}

}  // namespace cloudsim
