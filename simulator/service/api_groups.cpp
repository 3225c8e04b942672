/*
 * Serves the phone-group endpoints plus renaming and moving phones, all for the signed-in account.
 * Each handler is mounted through SessionRoute, so it runs only with a live session and receives
 * that session's account id. A handler reads its parameters first, answering "参数错误" on bad input,
 * then does every lookup and change inside one ctx.store.With call. Groups are looked up by
 * account and id, and phones are checked against their owner, so one account cannot reach
 * another's groups or phones.
 */
#include "api_common.h"
#include "api_routes.h"

#include <optional>

namespace cloudsim {

namespace {

// {"id":…,"name":…}: what to rename and its new name, which may not be empty.
struct Renaming {
  int64_t id = 0;
  std::string name;
};

// Shared by group and phone renames; on bad input it replies itself and returns nothing, so
// callers only need to return.
std::optional<Renaming> ReadRenaming(const httplib::Request& req, httplib::Response& res) {
  auto body = BodyObject(req, res);
  if (!body) return std::nullopt;
  Renaming renaming;
  if (!IntegerMember(*body, "id", renaming.id) || !TextMember(*body, "name", renaming.name) ||
      renaming.name.empty()) {
    Reply(res, kCodeFailed, kMsgBadParams);
    return std::nullopt;
  }
  return renaming;
}

void AddGroup(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  auto body = BodyObject(req, res);
  if (!body) return;
  std::string name;
  if (!TextMember(*body, "name", name) || name.empty()) return Reply(res, kCodeFailed, "分组名称不能为空");
  ctx.store.With([&](StoreData& d) {
    Json::Value data;
    // The id comes from NewId under the same lock as the push, and it is read back from `data` for
    // the stored group.
    data["id"] = Json::Int64(d.NewId());
    d.groups.push_back({data["id"].asInt64(), account, name});
    Reply(res, kCodeOk, kMsgSuccess, data);
  });
}

void DeleteGroup(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  int64_t id = 0;
  // The id comes from the query string, not from a JSON body.
  if (!ParseInteger(req.get_param_value("id"), id)) return Reply(res, kCodeFailed, kMsgBadParams);
  ctx.store.With([&](StoreData& d) {
    if (!d.FindGroup(account, id)) return Reply(res, kCodeFailed, "分组不存在");
    int64_t remaining = 0;
    for (const auto& g : d.groups)
      if (g.owner == account && g.id != id) remaining = remaining ? remaining : g.id;
    // An account's last group cannot be deleted.
    if (!remaining) return Reply(res, kCodeFailed, "至少保留一个分组");
    // The group's phones move to the account's first remaining group.
    for (auto& p : d.phones)
      if (p.owner == account && p.group_id == id) p.group_id = remaining;
    // Shares the account received into that group move too, so nothing points at the erased group.
    for (auto& s : d.shares)
      if (s.receiver == account && s.receiver_group == id) s.receiver_group = remaining;
    std::erase_if(d.groups, [&](const PhoneGroup& g) { return g.owner == account && g.id == id; });
    Reply(res, kCodeOk, kMsgSuccess);
  });
}

void RenameGroup(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  const std::optional<Renaming> renaming = ReadRenaming(req, res);
  if (!renaming) return;
  ctx.store.With([&](StoreData& d) {
    PhoneGroup* g = d.FindGroup(account, renaming->id);
    if (!g) return Reply(res, kCodeFailed, "分组不存在");
    g->name = renaming->name;
    Reply(res, kCodeOk, kMsgSuccess);
  });
}

void RenamePhone(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  const std::optional<Renaming> renaming = ReadRenaming(req, res);
  if (!renaming) return;
  ctx.store.With([&](StoreData& d) {
    Phone* p = d.FindPhone(renaming->id);
    // Only the owner may rename a phone; a phone received through a share counts as missing.
    if (!p || p->owner != account) return Reply(res, kCodeFailed, "云手机不存在");
    p->name = renaming->name;
    Reply(res, kCodeOk, kMsgSuccess);
  });
}

void MovePhones(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  auto body = BodyObject(req, res);
  if (!body) return;
  std::string ids_text;
  std::vector<int64_t> ids;
  int64_t group = 0;
  // "ids" is a comma-separated text such as "12,15" and must name at least one id, while group_id
  // may be a number or a text.
  if (!TextMember(*body, "ids", ids_text) || !ParseIdList(ids_text, ids) || ids.empty() ||
      !IntegerMember(*body, "group_id", group))
    return Reply(res, kCodeFailed, kMsgBadParams);
  ctx.store.With([&](StoreData& d) {
    if (!d.FindGroup(account, group)) return Reply(res, kCodeFailed, "分组不存在");
    // All or nothing: every id must be a phone the account holds.
    std::vector<Phone*> owned;
    std::vector<PhoneShare*> received;
    // Nothing changes until every id resolves, so an early reply leaves the store untouched.
    for (int64_t id : ids) {
      Phone* p = d.FindPhone(id);
      // An owned phone moves itself, while a received one moves only the receiver's share and
      // leaves the owner's grouping alone.
      if (p && p->owner == account) owned.push_back(p);
      else if (PhoneShare* s = d.ReceivedShare(account, id)) received.push_back(s);
      else return Reply(res, kCodeFailed, "云手机不存在");
    }
    for (Phone* p : owned) p->group_id = group;
    for (PhoneShare* s : received) s->receiver_group = group;
    Reply(res, kCodeOk, kMsgSuccess);
  });
}

}  // namespace

void MountGroupRoutes(httplib::Server& server, ServiceContext& ctx) {
  server.Post("/api/Index/addPhoneGroup", SessionRoute(ctx, AddGroup));
  server.Get("/api/Index/delPhoneGroup", SessionRoute(ctx, DeleteGroup));
  server.Post("/api/Index/updatePhoneGroup", SessionRoute(ctx, RenameGroup));
  server.Post("/api/Index/renamePhone", SessionRoute(ctx, RenamePhone));
  server.Post("/api/Index/mvPhonesToGroup", SessionRoute(ctx, MovePhones));
}

}  // namespace cloudsim
