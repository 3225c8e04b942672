/*
 * Pays an order in one pass under the store lock. A renewal (type 2) adds the plan's days, as
 * hours, to each listed phone. Any other type creates `num` new phones for the owner and takes
 * them from the free device count. The new phones' stream logins are collected and started only
 * after the lock is released.
 */
#include "order_payment.h"

#include <cstdio>
#include <vector>

namespace cloudsim {

PayResult PayOrder(ServiceContext& ctx, const std::string& order_no) {
  std::vector<PhoneLogin> started;
  const PayResult result = ctx.store.With([&](StoreData& d) {
    Order* o = d.FindOrder(order_no);
    if (!o) return PayResult::Unknown;
    // Any status other than 0 is treated as already paid, so paying twice changes nothing.
    if (o->status != 0) return PayResult::AlreadyPaid;
    o->status = 1;
    const Combo* combo = d.FindCombo(o->combo_id);
    // A missing plan gives 0 hours; a 30-day plan gives 720.
    const int64_t hours = int64_t(combo ? combo->days : 0) * 24;
    if (o->type_id == 2) {
      for (int64_t id : o->phone_ids)
        if (Phone* p = d.FindPhone(id)) p->remain_hours += hours;
      return PayResult::Paid;
    }
    const std::string now = NowText();
    for (int i = 0; i < o->num; ++i) {
      Phone p;
      p.id = d.NewId();
      p.owner = o->owner;
      char code[32];
      // The padcode keeps the id's last seven digits, zero-padded: id 100001 gives
      // "AC21020100001".
      std::snprintf(code, sizeof code, "AC2102%07lld", static_cast<long long>(p.id % 10000000));
      p.padcode = code;
      p.name = "云手机" + std::to_string(p.id);
      p.order_id = o->id;
      p.group_id = d.FirstGroupOf(o->owner);
      p.remain_hours = hours;
      p.create_time = now;
      GiveStreamLogin(p);
      started.push_back({p.padcode, p.session_id, p.stream_user_id});
      d.phones.push_back(p);
    }
    d.free_devices -= o->num;
    return PayResult::Paid;
  });
  // Starting the streams here keeps the backend's work outside the store lock.
  for (const auto& login : started) ctx.phones->Start(login);
  return result;
}

}  // namespace cloudsim
