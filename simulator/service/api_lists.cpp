#include "api_common.h"
#include "api_routes.h"

namespace cloudsim {

namespace {

Json::Value ShareJson(const PhoneShare& s) {
  Json::Value v;
  v["id"] = Json::Int64(s.id);
  v["auth_code"] = s.auth_code;
  v["phone_id"] = Json::Int64(s.phone_id);
  v["auth_phone_id"] = Json::Int64(s.auth_phone_id);
  v["days"] = s.days;
  v["create_time"] = s.create_time;
  v["auth_user_id"] = s.receiver ? std::to_string(s.receiver) : std::string();
  return v;
}

// One element of listPhones. Owned phones carry their share in "phoneAuths"
// (auth_type_id "1"); a phone shared with the account carries it in
// "authPhone" (auth_type_id "2").
Json::Value PhoneJson(const Phone& p, int64_t group_id, const PhoneShare* own_share, const PhoneShare* received) {
  Json::Value v;
  v["id"] = Json::Int64(p.id);
  v["padcode"] = p.padcode;
  v["name"] = p.name;
  v["order_id"] = Json::Int64(p.order_id);
  v["status"] = std::to_string(p.status);
  v["create_time"] = p.create_time;
  v["group_id"] = Json::Int64(group_id);
  v["user_id"] = Json::Int64(p.owner);
  Json::Value auths(Json::arrayValue);
  if (received) {
    v["auth_type_id"] = "2";
    v["remain_hours"] = std::to_string(std::min<int64_t>(p.remain_hours, int64_t(received->days) * 24));
    v["authPhone"] = ShareJson(*received);
  } else {
    v["auth_type_id"] = own_share ? "1" : "0";
    v["remain_hours"] = std::to_string(p.remain_hours);
    if (own_share) auths.append(ShareJson(*own_share));
  }
  v["phoneAuths"] = auths;
  return v;
}

Json::Value ListOf(Json::Value items) {
  Json::Value data;
  data["list"] = items.isNull() ? Json::Value(Json::arrayValue) : std::move(items);
  data["total"] = data["list"].size();
  return data;
}

void ListPhones(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  int64_t group = 0;
  if (!ParseInteger(req.get_param_value("group_id"), group)) return Reply(res, kCodeFailed, kMsgBadParams);
  int64_t size = 20;
  if (req.has_param("size") && !ParseInteger(req.get_param_value("size"), size)) size = 20;
  ctx.store.With([&](StoreData& d) {
    Json::Value list(Json::arrayValue);
    for (const auto& p : d.phones) {
      if (int64_t(list.size()) >= size) break;
      if (p.owner == account && p.group_id == group) list.append(PhoneJson(p, group, d.ShareOfPhone(p.id), nullptr));
    }
    for (const auto& s : d.shares) {
      if (int64_t(list.size()) >= size) break;
      if (s.receiver != account || s.receiver_group != group) continue;
      if (const Phone* p = d.FindPhone(s.phone_id)) list.append(PhoneJson(*p, group, nullptr, &s));
    }
    Reply(res, kCodeOk, kMsgDone, ListOf(list));
  });
}

void InfoPhone(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  int64_t id = 0;
  if (!ParseInteger(req.get_param_value("id"), id)) return Reply(res, kCodeFailed, kMsgBadParams);
  std::optional<Phone> phone = ctx.store.With([&](StoreData& d) -> std::optional<Phone> {
    Phone* p = d.FindPhone(id);
    if (!p || (p->owner != account && !d.ReceivedShare(account, id))) return std::nullopt;
    return *p;
  });
  if (!phone) return Reply(res, kCodeFailed, "云手机不存在");
  Json::Value control;
  control["controlIp"] = "127.0.0.1";
  control["controlPort"] = ctx.phones->StreamPort(phone->padcode);
  Json::Value controlEntry;
  controlEntry["controlInfoList"].append(control);
  Json::Value result;
  result["controlList"].append(controlEntry);
  result["sessionId"] = phone->session_id;
  result["userId"] = Json::Int64(phone->stream_user_id);
  result["padCode"] = phone->padcode;
  Json::Value data;
  data["id"] = Json::Int64(phone->id);
  data["padcode"] = phone->padcode;
  data["name"] = phone->name;
  data["order_id"] = Json::Int64(phone->order_id);
  data["status"] = phone->status;
  data["response"]["resultInfo"] = result;
  Reply(res, kCodeOk, kMsgDone, data);
}

Json::Value MessageJson(const Message& m) {
  Json::Value v;
  v["id"] = Json::Int64(m.id);
  v["title"] = m.title;
  v["content"] = m.content;
  v["status"] = std::to_string(m.status);
  v["group_id"] = m.group_id;
  v["create_time"] = m.create_time;
  v["is_read"] = m.is_read ? "1" : "0";
  return v;
}

Json::Value OrderJson(const Order& o) {
  Json::Value v;
  v["id"] = Json::Int64(o.id);
  v["order_no"] = o.order_no;
  v["type_id"] = o.type_id;
  v["combo_id"] = Json::Int64(o.combo_id);
  v["num"] = o.num;
  v["pay_money"] = o.pay_money;
  v["pay_type_id"] = o.pay_type_id;
  v["status"] = o.status;
  v["create_time"] = o.create_time;
  return v;
}

}  // namespace

void MountListRoutes(httplib::Server& server, ServiceContext& ctx) {
  server.Get("/api/Index/listPhoneGroup", Guarded(ctx, false, [&](const auto&, auto& res, int64_t account) {
    ctx.store.With([&](StoreData& d) {
      Json::Value list(Json::arrayValue);
      for (const auto& g : d.groups) {
        if (g.owner != account) continue;
        Json::Value v;
        v["id"] = Json::Int64(g.id);
        v["name"] = g.name;
        list.append(v);
      }
      Reply(res, kCodeOk, kMsgDone, ListOf(list));
    });
  }));
  server.Get("/api/Index/listPhones", Guarded(ctx, false, [&](const auto& req, auto& res, int64_t account) {
    ListPhones(ctx, req, res, account);
  }));
  server.Get("/api/Index/infoPhone", Guarded(ctx, false, [&](const auto& req, auto& res, int64_t account) {
    InfoPhone(ctx, req, res, account);
  }));
  server.Get("/api/Index/listMessage", Guarded(ctx, false, [&](const auto&, auto& res, int64_t account) {
    ctx.store.With([&](StoreData& d) {
      Json::Value list(Json::arrayValue);
      for (const auto& m : d.messages)
        if (m.owner == account) list.append(MessageJson(m));
      Reply(res, kCodeOk, kMsgDone, ListOf(list));
    });
  }));
  server.Get("/api/Index/infoMessage", Guarded(ctx, false, [&](const auto& req, auto& res, int64_t account) {
    int64_t id = 0;
    if (!ParseInteger(req.get_param_value("id"), id)) return Reply(res, kCodeFailed, kMsgBadParams);
    ctx.store.With([&](StoreData& d) {
      for (auto& m : d.messages)
        if (m.owner == account && m.id == id) {
          m.is_read = true;
          return Reply(res, kCodeOk, kMsgDone, MessageJson(m));
        }
      Reply(res, kCodeFailed, "消息不存在");
    });
  }));
  server.Get("/api/Index/listCombo", Guarded(ctx, false, [&](const auto&, auto& res, int64_t) {
    ctx.store.With([&](StoreData& d) {
      Json::Value list(Json::arrayValue);
      for (const auto& c : d.combos) {
        Json::Value v;
        v["id"] = Json::Int64(c.id);
        v["name"] = c.name;
        v["price"] = c.price;
        v["days"] = c.days;
        v["status"] = c.status;
        list.append(v);
      }
      Reply(res, kCodeOk, kMsgDone, ListOf(list));
    });
  }));
  server.Get("/api/Index/listOrder", Guarded(ctx, false, [&](const auto&, auto& res, int64_t account) {
    ctx.store.With([&](StoreData& d) {
      Json::Value list(Json::arrayValue);
      for (auto it = d.orders.rbegin(); it != d.orders.rend(); ++it)  // newest first
        if (it->owner == account) list.append(OrderJson(*it));
      Reply(res, kCodeOk, kMsgDone, ListOf(list));
    });
  }));
  server.Get("/api/Index/listPhoneAuth", Guarded(ctx, false, [&](const auto& req, auto& res, int64_t account) {
    int64_t phone_id = 0;
    if (!ParseInteger(req.get_param_value("phone_id"), phone_id)) return Reply(res, kCodeFailed, kMsgBadParams);
    ctx.store.With([&](StoreData& d) {
      const Phone* p = d.FindPhone(phone_id);
      if (!p || p->owner != account) return Reply(res, kCodeFailed, "云手机不存在");
      Json::Value list(Json::arrayValue);
      for (const auto& s : d.shares)
        if (s.phone_id == phone_id) list.append(ShareJson(s));
      Reply(res, kCodeOk, kMsgDone, ListOf(list));
    });
  }));
  server.Get("/api/Index/phoneTypes", Guarded(ctx, false, [&](const auto&, auto& res, int64_t) {
    ctx.store.With([&](StoreData& d) {
      Json::Value list(Json::arrayValue);
      for (const auto& t : d.device_types) {
        Json::Value v;
        v["imei"] = t.imei;
        v["serialno"] = t.serialno;
        v["wifimac"] = t.wifimac;
        v["androidid"] = t.androidid;
        v["model"] = t.model;
        v["brand"] = t.brand;
        v["manufacturer"] = t.manufacturer;
        list.append(v);
      }
      Json::Value data;
      data["count"] = list.size();
      data["list"] = list;
      Reply(res, kCodeOk, kMsgDone, data);
    });
  }));
}

}  // namespace cloudsim
