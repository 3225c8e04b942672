/*
 * Creates orders and settles them through a payment QR. addOrder first checks the body. Under the
 * store's lock it then checks the plan and the amount, plus free devices for type 1 or ownership
 * of every listed phone for type 2. If all pass, it appends the order with status 0. Outside the
 * lock it stores a QR picture whose URL leads to /pay/scan, and that route hands the order number
 * to PayOrder.
 */
#include "api_common.h"
#include "api_routes.h"
#include "images.h"
#include "order_payment.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

namespace cloudsim {

namespace {

// The largest num one order may ask for; 201 is refused as bad parameters.
constexpr int kMaxPerOrder = 200;

// The pay_money member is a JSON number; it is kept as a two-decimal text.
bool MoneyMember(const Json::Value& body, std::string& out) {
  const Json::Value& v = body["pay_money"];
  // Negative, NaN and infinite amounts are refused, and 12.5 is kept as "12.50".
  if (!v.isNumeric() || !std::isfinite(v.asDouble()) || v.asDouble() < 0) return false;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v.asDouble());
  out = text;
  return true;
}

long long Cents(const std::string& decimal) {
  try {
    // Rounding absorbs binary error: 0.29 × 100 is 28.999…, which llround makes 29. Text that stod
    // cannot parse gives -1.
    return std::llround(std::stod(decimal) * 100);
  } catch (const std::exception&) {
    return -1;
  }
}

// The amount is the service's own: the plan's price times the number, never
// what the client computed.
bool AmountMatches(const Combo& combo, int num, const std::string& pay_money) {
  const long long price = Cents(combo.price);
  // A price of "9.90" with num 3 needs pay_money 29.7, since 990 × 3 = 2970 cents on both sides.
  // An unparsable price never matches.
  return price >= 0 && price * num == Cents(pay_money);
}

void AddOrder(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res, int64_t account) {
  auto body = BodyObject(req, res);
  if (!body) return;
  Order o;
  int64_t type = 0, num = 0, pay_type = 0;
  std::string phone_ids;
  if (!IntegerMember(*body, "type_id", type) || (type != 1 && type != 2) || !IntegerMember(*body, "combo_id", o.combo_id) ||
      !IntegerMember(*body, "num", num) || num < 1 || num > kMaxPerOrder || !MoneyMember(*body, o.pay_money) ||
      !TextMember(*body, "phone_ids", phone_ids) || !ParseIdList(phone_ids, o.phone_ids) ||
      !IntegerMember(*body, "pay_type_id", pay_type) || (pay_type != 1 && pay_type != 2))
    return Reply(res, kCodeFailed, kMsgBadParams);
  o.type_id = int(type);
  o.num = int(num);
  o.pay_type_id = int(pay_type);
  o.owner = account;
  const bool created = ctx.store.With([&](StoreData& d) {
    const Combo* combo = d.FindCombo(o.combo_id);
    if (!combo) return Reply(res, kCodeFailed, "套餐不存在"), false;
    // Type 2 needs exactly one phone id per unit of num.
    if (o.type_id == 2 && size_t(o.num) != o.phone_ids.size()) return Reply(res, kCodeFailed, kMsgBadParams), false;
    if (!AmountMatches(*combo, o.num, o.pay_money)) return Reply(res, kCodeFailed, "金额错误"), false;
    if (o.type_id == 1 && o.num > d.free_devices)
      return Reply(res, kCodeNotEnoughDevices, "可用设备不足"), false;
    if (o.type_id == 2) {
      if (o.phone_ids.empty()) return Reply(res, kCodeFailed, kMsgBadParams), false;
      for (int64_t id : o.phone_ids) {
        const Phone* p = d.FindPhone(id);
        // A single phone the account does not own refuses the whole order.
        if (!p || p->owner != account) return Reply(res, kCodeFailed, "云手机不存在"), false;
      }
    }
    o.id = d.NewId();
    // The order number is "YC", then the new id, then six random characters. out_trade_no is the
    // same text.
    o.order_no = "YC" + std::to_string(o.id) + RandomToken(6);
    o.out_trade_no = o.order_no;
    o.status = 0;
    o.create_time = NowText();
    d.orders.push_back(o);
    return true;
  });
  // When nothing was created, the reply was already set inside the lock.
  if (!created) return;
  // The payment QR holds the URL that "scanning" it opens.
  const std::string name = "qr/pay_" + o.order_no + ".png";
  ctx.files.Put(name, QrPng(ctx.BaseUrl() + "pay/scan?order_no=" + o.order_no));
  Json::Value data;
  data["qrUrl"] = ctx.BaseUrl() + "files/" + name;
  data["id"] = Json::Int64(o.id);
  // WeChat Pay answers in the service's own words, Alipay in the gateway's.
  if (o.pay_type_id == 1) {
    data["order_no"] = o.order_no;
    Reply(res, kCodeOk, kMsgDone, data);
  } else {
    data["out_trade_no"] = o.out_trade_no;
    Reply(res, kCodeOk, kMsgSuccess, data);
  }
}

}  // namespace

void MountOrderRoutes(httplib::Server& server, ServiceContext& ctx) {
  server.Post("/api/Index/addOrder", Guarded(ctx, false, [&](const auto& req, auto& res, int64_t account) {
    AddOrder(ctx, req, res, account);
  }));
  // What a phone's camera opens when the payment QR is scanned.
  server.Get("/pay/scan", [&](const httplib::Request& req, httplib::Response& res) {
    // This route takes no session, and the order number alone selects the order.
    switch (PayOrder(ctx, req.get_param_value("order_no"))) {
      case PayResult::Paid: return Reply(res, kCodeOk, "支付成功");
      case PayResult::AlreadyPaid: return Reply(res, kCodeFailed, "订单已支付");
      case PayResult::Unknown: return Reply(res, kCodeFailed, "订单不存在");
    }
  });
}

}  // namespace cloudsim
