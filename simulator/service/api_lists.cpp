/*
 * Serves the GET routes that list or show what an account can see: its groups, phones, messages,
 * orders and the shares of a phone, plus the plan and device-type lists common to all accounts.
 * Each handler reads the store inside ctx.store.With, which runs the lambda under the store's
 * lock, and replies from inside it or just after. Small lists go through ReplyList as Json::Value,
 * while phone lists and share lists are written as text by JsonWriter. A phone is visible to its
 * owner and to the account that received its share. infoMessage is the one route here that changes
 * the store: it marks the message read.
 */
#include "api_common.h"
#include "api_routes.h"
#include "json_writer.h"

#include <algorithm>
#include <functional>

namespace cloudsim {

namespace {

// auth_user_id is an empty text while a share code is unredeemed (receiver 0); otherwise it is the
// receiver's id as text.
void WriteShare(JsonWriter& w, const PhoneShare& s) {
  w.BeginObject()
      .Member("id", s.id)
      .Member("auth_code", s.auth_code)
      .Member("phone_id", s.phone_id)
      .Member("auth_phone_id", s.auth_phone_id)
      .Member("days", s.days)
      .Member("create_time", s.create_time)
      .Member("auth_user_id", s.receiver ? std::to_string(s.receiver) : std::string())
      .EndObject();
}

// One element of listPhones. Owned phones carry their share in "phoneAuths"
// (auth_type_id "1"); a phone shared with the account carries it in
// "authPhone" (auth_type_id "2").
void WritePhone(JsonWriter& w, const Phone& p, int64_t group_id, const PhoneShare* own_share, const PhoneShare* received) {
  w.BeginObject()
      .Member("id", p.id)
      .Member("padcode", p.padcode)
      .Member("name", p.name)
      .Member("order_id", p.order_id)
      .Member("status", std::to_string(p.status))
      .Member("create_time", p.create_time)
      .Member("group_id", group_id)
      .Member("user_id", p.owner);
  if (received) {
    // A receiver sees no more hours than the share grants: 500 remaining hours on a 7-day share
    // show as min(500, 168) = 168.
    w.Member("auth_type_id", "2")
        .Member("remain_hours", std::to_string(std::min<int64_t>(p.remain_hours, int64_t(received->days) * 24)))
        .Key("authPhone");
    WriteShare(w, *received);
    // The empty array keeps both kinds of element the same shape.
    w.Key("phoneAuths").BeginArray().EndArray();
  } else {
    // "0" marks an owned phone that is not shared with anyone.
    w.Member("auth_type_id", own_share ? "1" : "0")
        .Member("remain_hours", std::to_string(p.remain_hours))
        .Key("phoneAuths")
        .BeginArray();
    if (own_share) WriteShare(w, *own_share);
    w.EndArray();
  }
  w.EndObject();
}

// Answers {"total":…,"list":[…]} with what `collect` appends under the store's lock.
void ReplyList(ServiceContext& ctx, httplib::Response& res,
               const std::function<void(StoreData& d, Json::Value& list)>& collect) {
  // Collecting and replying both run under the lock, so the list is one consistent snapshot. Here
  // total is simply the number of elements returned.
  ctx.store.With([&](StoreData& d) {
    Json::Value list(Json::arrayValue);
    collect(d, list);
    Json::Value data;
    data["total"] = list.size();
    data["list"] = std::move(list);
    Reply(res, kCodeOk, kMsgDone, data);
  });
}

// Phone lists run to 100,000 elements: the whole answer is written as text
// into one buffer made large enough beforehand. "total" counts the group's
// phones, also those beyond the page.
void ListPhones(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  int64_t group = 0;
  if (!ParseInteger(req.get_param_value("group_id"), group)) return Reply(res, kCodeFailed, kMsgBadParams);
  int64_t size = 20;
  // A missing size and an unparsable one both mean 20. size caps how many elements are written,
  // not the total.
  if (req.has_param("size") && !ParseInteger(req.get_param_value("size"), size)) size = 20;
  // Well above the length of one element, whatever its share holds.
  constexpr size_t kBytesPerPhone = 512;
  JsonWriter w;
  int64_t count = 0;
  size_t listed = 0;
  ctx.store.With([&](StoreData& d) {
    const auto owned = [&](const Phone& p) { return p.owner == account && p.group_id == group; };
    const auto received = [&](const PhoneShare& s) { return s.receiver == account && s.receiver_group == group; };
    // listed counts every matching owned phone and received share. It becomes total even when size
    // cuts the list short.
    listed = std::count_if(d.phones.begin(), d.phones.end(), owned) +
             std::count_if(d.shares.begin(), d.shares.end(), received);
    // Reserves room only for the elements that will be written. 5 matches with size 20 give 5 ×
    // 512 + 256 = 2816 bytes; a negative size clamps to 0, which leaves 256.
    w.Reserve(std::min<size_t>(listed, size_t(std::max<int64_t>(size, 0))) * kBytesPerPhone + 256);
    // The envelope {"code", "data":{"list","total"}, "msg"} is written directly rather than
    // through Reply. It is finished after the lock is released.
    w.BeginObject().Member("code", kCodeOk).Key("data").BeginObject().Key("list").BeginArray();
    // Owned phones come first, then received ones, each in store order. count is shared, so a page
    // of 20 filled by owned phones lists no received ones.
    for (const auto& p : d.phones) {
      if (count >= size) break;
      if (!owned(p)) continue;
      WritePhone(w, p, group, d.ShareOfPhone(p.id), nullptr);
      ++count;
    }
    for (const auto& s : d.shares) {
      if (count >= size) break;
      if (!received(s)) continue;
      // A share whose phone no longer exists is skipped and does not use up the page, though
      // listed still counted it.
      if (const Phone* p = d.FindPhone(s.phone_id)) {
        WritePhone(w, *p, group, nullptr, &s);
        ++count;
      }
    }
  });
  w.EndArray().Member("total", static_cast<int64_t>(listed)).EndObject().Member("msg", kMsgDone).EndObject();
  res.status = 200;
  res.set_content(w.Take(), "application/json; charset=utf-8");
}

void InfoPhone(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  int64_t id = 0;
  if (!ParseInteger(req.get_param_value("id"), id)) return Reply(res, kCodeFailed, kMsgBadParams);
  std::optional<Phone> phone = ctx.store.With([&](StoreData& d) -> std::optional<Phone> {
    Phone* p = d.FindPhone(id);
    // An unknown phone and one the account may not see get the same not-found answer.
    if (!p || (p->owner != account && !d.ReceivedShare(account, id))) return std::nullopt;
    // Returns a copy so the phone can be read after the lock is released.
    return *p;
  });
  if (!phone) return Reply(res, kCodeFailed, "云手机不存在");
  Json::Value control;
  control["controlIp"] = "127.0.0.1";
  // The stream port is asked of ctx.phones outside the store's lock.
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
  // status and is_read go out as texts, is_read as "1" or "0".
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
  // Lists the groups the account owns, in store order.
  server.Get("/api/Index/listPhoneGroup", Guarded(ctx, false, [&](const auto&, auto& res, int64_t account) {
    ReplyList(ctx, res, [&](StoreData& d, Json::Value& list) {
      for (const auto& g : d.groups) {
        if (g.owner != account) continue;
        Json::Value v;
        v["id"] = Json::Int64(g.id);
        v["name"] = g.name;
        list.append(v);
      }
    });
  }));
  server.Get("/api/Index/listPhones", SessionRoute(ctx, ListPhones));
  server.Get("/api/Index/infoPhone", SessionRoute(ctx, InfoPhone));
  server.Get("/api/Index/listMessage", Guarded(ctx, false, [&](const auto&, auto& res, int64_t account) {
    ReplyList(ctx, res, [&](StoreData& d, Json::Value& list) {
      for (const auto& m : d.messages)
        if (m.owner == account) list.append(MessageJson(m));
    });
  }));
  server.Get("/api/Index/infoMessage", Guarded(ctx, false, [&](const auto& req, auto& res, int64_t account) {
    int64_t id = 0;
    if (!ParseInteger(req.get_param_value("id"), id)) return Reply(res, kCodeFailed, kMsgBadParams);
    ctx.store.With([&](StoreData& d) {
      for (auto& m : d.messages)
        if (m.owner == account && m.id == id) {
          // Opening a message's detail marks it read.
          m.is_read = true;
          // Returning here leaves the lambda, so the not-found answer below is given only when no
          // message matched.
          return Reply(res, kCodeOk, kMsgDone, MessageJson(m));
        }
      Reply(res, kCodeFailed, "消息不存在");
    });
  }));
  // Plans are the same for every account, and the account id is ignored.
  server.Get("/api/Index/listCombo", Guarded(ctx, false, [&](const auto&, auto& res, int64_t) {
    ReplyList(ctx, res, [&](StoreData& d, Json::Value& list) {
      for (const auto& c : d.combos) {
        Json::Value v;
        v["id"] = Json::Int64(c.id);
        v["name"] = c.name;
        v["price"] = c.price;
        v["days"] = c.days;
        v["status"] = c.status;
        list.append(v);
      }
    });
  }));
  server.Get("/api/Index/listOrder", Guarded(ctx, false, [&](const auto&, auto& res, int64_t account) {
    ReplyList(ctx, res, [&](StoreData& d, Json::Value& list) {
      // addOrder appends each new order to orders, so walking backwards gives newest first.
      for (auto it = d.orders.rbegin(); it != d.orders.rend(); ++it)  // newest first
        if (it->owner == account) list.append(OrderJson(*it));
    });
  }));
  server.Get("/api/Index/listPhoneAuth", Guarded(ctx, false, [&](const auto& req, auto& res, int64_t account) {
    int64_t phone_id = 0;
    if (!ParseInteger(req.get_param_value("phone_id"), phone_id)) return Reply(res, kCodeFailed, kMsgBadParams);
    ctx.store.With([&](StoreData& d) {
      const Phone* p = d.FindPhone(phone_id);
      // Only the owner may list a phone's shares. Its receiver gets the not-found answer.
      if (!p || p->owner != account) return Reply(res, kCodeFailed, "云手机不存在");
      JsonWriter w;
      int64_t count = 0;
      w.BeginObject().Key("list").BeginArray();
      for (const auto& s : d.shares)
        if (s.phone_id == phone_id) WriteShare(w, s), ++count;
      w.EndArray().Member("total", count).EndObject();
      // The data object is passed as ready JSON text rather than as a Json::Value.
      ReplyWithDataText(res, kCodeOk, kMsgDone, w.text());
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
      // This list is counted under "count", not under "total" as ReplyList writes it.
      data["count"] = list.size();
      data["list"] = std::move(list);
      Reply(res, kCodeOk, kMsgDone, data);
    });
  }));
}

}  // namespace cloudsim
