/*
 * Mounts the simulator's admin HTTP routes on a cpp-httplib server. They cover ports, the request
 * log, fault injection, WeChat login approval, order payment, the free-device count, controls for
 * the simulated phones and a dump of the store. Handlers capture ctx and service by reference, so
 * both must outlive the server. Every reply is JSON: failures are status 400 with "ok": false and
 * an "error" text. Store reads and writes go through ctx.store.With, which hands a lambda the
 * StoreData and returns what the lambda returns.
 */
#include "admin_routes.h"

#include "api_common.h"
#include "cloudsim_service.h"
#include "json_text.h"
#include "order_payment.h"

namespace cloudsim {

namespace {

void Answer(httplib::Response& res, const Json::Value& value, int status = 200) {
  res.status = status;
  res.set_content(WriteJson(value), "application/json; charset=utf-8");
}

// Every failure is status 400, including an unknown phone or order.
void Error(httplib::Response& res, const std::string& why) {
  Json::Value v;
  v["ok"] = false;
  v["error"] = why;
  Answer(res, v, 400);
}

Json::Value Ok() {
  Json::Value v;
  v["ok"] = true;
  return v;
}

// An empty collection leaves its key out of the dump, since a key appears only on its first
// append. relay_events is the one key set to an empty array first, so it is always an array.
Json::Value StateDump(StoreData& d) {
  Json::Value v;
  for (const auto& g : d.groups) {
    Json::Value x;
    x["id"] = Json::Int64(g.id);
    x["owner"] = Json::Int64(g.owner);
    x["name"] = g.name;
    v["groups"].append(x);
  }
  for (const auto& p : d.phones) {
    Json::Value x;
    x["id"] = Json::Int64(p.id);
    x["owner"] = Json::Int64(p.owner);
    x["padcode"] = p.padcode;
    x["name"] = p.name;
    x["group_id"] = Json::Int64(p.group_id);
    x["remain_hours"] = Json::Int64(p.remain_hours);
    v["phones"].append(x);
  }
  for (const auto& o : d.orders) {
    Json::Value x;
    x["order_no"] = o.order_no;
    x["owner"] = Json::Int64(o.owner);
    x["status"] = o.status;
    x["num"] = o.num;
    v["orders"].append(x);
  }
  for (const auto& s : d.shares) {
    Json::Value x;
    x["phone_id"] = Json::Int64(s.phone_id);
    x["auth_code"] = s.auth_code;
    x["receiver"] = Json::Int64(s.receiver);
    x["auth_phone_id"] = Json::Int64(s.auth_phone_id);
    v["shares"].append(x);
  }
  for (const auto& a : d.accounts) {
    Json::Value x;
    x["id"] = Json::Int64(a.id);
    x["username"] = a.username;
    x["phone"] = a.phone;
    x["nickname"] = a.nickname;
    v["accounts"].append(x);
  }
  // WeChat logins are keyed by their state string, which is shown alongside the poll count.
  for (const auto& [state, login] : d.wechat) {
    Json::Value x;
    x["state"] = state;
    x["polls"] = login.polls;
    x["approved"] = login.approved;
    v["wechat"].append(x);
  }
  v["relay_events"] = Json::arrayValue;
  for (const auto& e : d.relay_events) v["relay_events"].append(e);
  v["free_devices"] = Json::Int64(d.free_devices);
  return v;
}

// Takes one fault object or an array of them. Every spec is parsed before any is armed, so one bad
// spec in an array arms nothing and its parse error is returned.
void ArmFaults(const httplib::Request& req, httplib::Response& res, ServiceContext& ctx, CloudSimService& service) {
  Json::Value body;
  if (!ParseJson(req.body, body)) return Error(res, "body is not JSON");
  // A single object is wrapped into a one-element array, so both forms share the loop.
  Json::Value specs = body.isArray() ? body : Json::Value(Json::arrayValue);
  if (!body.isArray()) specs.append(body);
  std::vector<Fault> faults;
  for (const auto& spec : specs) {
    Fault f;
    std::string why;
    if (!ParseFault(spec, f, why)) return Error(res, why);
    // A refusal without "ms" lasts until the faults are cleared.
    if (f.kind == FaultKind::Refuse && !spec.isMember("ms")) f.ms = 0;
    faults.push_back(f);
  }
  // Refusals are held by the service, not by ctx.faults, so GET /admin/faults does not list them.
  for (const auto& f : faults) {
    if (f.kind == FaultKind::Refuse) service.RefuseFor(f.ms);
    else ctx.faults.Arm(f);
  }
  Answer(res, Ok());
}

}  // namespace

void MountAdminRoutes(httplib::Server& server, ServiceContext& ctx, CloudSimService& service) {
  server.Get("/admin/ports", [&](const httplib::Request&, httplib::Response& res) {
    Json::Value v;
    v["api"] = service.api_port();
    v["admin"] = service.admin_port();
    v["storage"] = service.storage_port();
    Answer(res, v);
  });
  server.Get("/admin/log", [&](const httplib::Request& req, httplib::Response& res) {
    int64_t since = 0;
    // A since that is not an integer is a 400; a negative one is clamped to 0 before the unsigned
    // cast.
    if (req.has_param("since") && !ParseInteger(req.get_param_value("since"), since)) return Error(res, "bad since");
    Json::Value v;
    v["requests"] = ctx.log.Since(uint64_t(std::max<int64_t>(since, 0)));
    Answer(res, v);
  });
  server.Delete("/admin/log", [&](const httplib::Request&, httplib::Response& res) {
    ctx.log.Clear();
    Answer(res, Ok());
  });
  server.Get("/admin/faults", [&](const httplib::Request&, httplib::Response& res) {
    Json::Value v;
    v["faults"] = ctx.faults.List();
    Answer(res, v);
  });
  server.Post("/admin/faults", [&](const httplib::Request& req, httplib::Response& res) {
    ArmFaults(req, res, ctx, service);
  });
  server.Delete("/admin/faults", [&](const httplib::Request&, httplib::Response& res) {
    ctx.faults.Clear();
    // Clearing must also end a refusal, which lives outside ctx.faults.
    service.EndRefusal();
    Answer(res, Ok());
  });
  server.Post("/admin/wechat/approve", [&](const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    // An empty body is allowed and leaves state empty and account 0, which approves every pending
    // login. {"state": "abc"} approves only that one.
    if (!req.body.empty() && (!ParseJson(req.body, body) || !body.isObject())) return Error(res, "body is not an object");
    const std::string state = body["state"].isString() ? body["state"].asString() : std::string();
    const int64_t account = body["account"].isIntegral() ? body["account"].asInt64() : 0;
    const int approved = ctx.store.With([&](StoreData& d) {
      int n = 0;
      for (auto& [key, login] : d.wechat) {
        if (!state.empty() && key != state) continue;
        login.approved = true;
        // An account is attached only when it exists; otherwise the login is approved and keeps
        // its account.
        if (account && d.FindAccount(account)) login.account = account;
        ++n;
      }
      return n;
    });
    // No login matched, either because none exist or because the state is unknown.
    if (approved == 0) return Error(res, "no such WeChat login");
    Json::Value v = Ok();
    v["approved"] = approved;
    Answer(res, v);
  });
  // Shared by the JSON and the query-string pay routes. Each route holds its own copy, which
  // refers to ctx.
  const auto pay = [&ctx](const std::string& order_no, httplib::Response& res) {
    switch (PayOrder(ctx, order_no)) {
      case PayResult::Paid: return Answer(res, Ok());
      case PayResult::AlreadyPaid: return Error(res, "order already paid");
      case PayResult::Unknown: return Error(res, "no such order");
    }
  };
  server.Post("/admin/orders/pay", [pay](const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    if (!ParseJson(req.body, body) || !body["order_no"].isString()) return Error(res, "order_no missing");
    pay(body["order_no"].asString(), res);
  });
  // The same from a shell: curl -d '' 'http://127.0.0.1:18601/admin/pay?order_no=…' (a POST
  // without a body is refused by the server before it reaches a route).
  server.Post("/admin/pay", [pay](const httplib::Request& req, httplib::Response& res) {
    // Here the order number comes from the query string, not from the body.
    if (!req.has_param("order_no")) return Error(res, "order_no missing");
    pay(req.get_param_value("order_no"), res);
  });
  server.Post("/admin/free_devices", [&](const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    // The count must be an integral JSON number; it replaces the stored value as given.
    if (!ParseJson(req.body, body) || !body["count"].isIntegral()) return Error(res, "count missing");
    ctx.store.With([&](StoreData& d) { d.free_devices = body["count"].asInt64(); });
    Answer(res, Ok());
  });
  // The simulated phones (only phones that stream answer).
  server.Post("/admin/phones/rotate", [&](const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    // The orientation must be a JSON int; a string or a fractional number gets 400.
    if (!ParseJson(req.body, body) || !body["padCode"].isString() || !body["orientation"].isInt())
      return Error(res, "padCode and orientation needed");
    if (!ctx.phones->Rotate(body["padCode"].asString(), body["orientation"].asInt())) return Error(res, "no such phone");
    Answer(res, Ok());
  });
  server.Post("/admin/phones/kick", [&](const httplib::Request& req, httplib::Response& res) {
    Json::Value body;
    if (!ParseJson(req.body, body) || !body["padCode"].isString()) return Error(res, "padCode needed");
    if (!ctx.phones->Kick(body["padCode"].asString())) return Error(res, "no such phone");
    Answer(res, Ok());
  });
  // A picture (any bytes) that the phone's screenshots show until taken back.
  server.Post("/admin/phones/screenshot", [&](const httplib::Request& req, httplib::Response& res) {
    // The code comes from the query string because the body is the picture. It is stored as given,
    // without checking that such a phone exists.
    const std::string code = req.get_param_value("padCode");
    if (code.empty()) return Error(res, "padCode needed");
    ctx.given_screens.Give(code, req.body);
    Answer(res, Ok());
  });
  server.Delete("/admin/phones/screenshot", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string code = req.get_param_value("padCode");
    if (code.empty()) return Error(res, "padCode needed");
    ctx.given_screens.TakeBack(code);
    Answer(res, Ok());
  });
  server.Get("/admin/phones/input", [&](const httplib::Request& req, httplib::Response& res) {
    std::vector<std::string> lines;
    // A false result, meaning an unknown phone, becomes a 400.
    if (!ctx.phones->InputLines(req.get_param_value("padCode"), lines)) return Error(res, "no such phone");
    Json::Value v;
    v["lines"] = Json::arrayValue;
    // Each line is already JSON text and is returned as a string, not parsed.
    for (const auto& line : lines) v["lines"].append(line);
    Answer(res, v);
  });
  server.Get("/admin/state", [&](const httplib::Request&, httplib::Response& res) {
    // The dump is built inside With, so it is taken from one pass over the store data.
    Answer(res, ctx.store.With([](StoreData& d) { return StateDump(d); }));
  });
}

}  // namespace cloudsim
