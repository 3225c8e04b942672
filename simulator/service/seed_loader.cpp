/*
 * Loads the store from a JSON seed object. Each array entry is added field by field, and a missing
 * or wrongly typed field becomes empty text, the given fallback, or false. Each seeded phone
 * receives its stream login from its padcode and id. next_id is then raised above every seeded id,
 * so ids handed out later never collide. AddBulkPhones creates groups and phones through NewId for
 * the first account, with spread-out statuses and hours and no stream.
 */
#include "seed_loader.h"

#include "json_text.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace cloudsim {

namespace {

// Any value that is not a string, including a number, gives empty text.
std::string Text(const Json::Value& v, const char* key) {
  const Json::Value& m = v[key];
  return m.isString() ? m.asString() : std::string();
}

int64_t Int(const Json::Value& v, const char* key, int64_t fallback = 0) {
  const Json::Value& m = v[key];
  // Only integral JSON numbers count; 3.5 or "3" give the fallback.
  return m.isIntegral() ? m.asInt64() : fallback;
}

bool Flag(const Json::Value& v, const char* key) {
  const Json::Value& m = v[key];
  return m.isBool() && m.asBool();
}

}  // namespace

bool LoadSeedFile(const std::string& path, StoreData& data, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read seed file " + path;
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  Json::Value root;
  if (!ParseJson(buffer.str(), root) || !root.isObject()) {
    error = "seed file is not a JSON object: " + path;
    return false;
  }
  data.pc_version = Text(root, "pc_version");
  data.free_devices = Int(root, "free_devices");
  // A missing array iterates as empty, so its part of the store stays unchanged.
  for (const auto& a : root["accounts"])
    data.accounts.push_back({Int(a, "id"), Text(a, "username"), Text(a, "password"), Text(a, "phone"), Text(a, "nickname")});
  for (const auto& g : root["groups"]) data.groups.push_back({Int(g, "id"), Int(g, "owner"), Text(g, "name")});
  for (const auto& c : root["combos"])
    data.combos.push_back({Int(c, "id"), Text(c, "name"), Text(c, "price"), int(Int(c, "days")), int(Int(c, "status", 1))});
  for (const auto& o : root["orders"]) {
    Order order;
    order.id = Int(o, "id");
    order.owner = Int(o, "owner");
    order.order_no = Text(o, "order_no");
    // A missing type is read as 1, a purchase, and a missing pay type as 1.
    order.type_id = int(Int(o, "type_id", 1));
    order.combo_id = Int(o, "combo_id");
    order.num = int(Int(o, "num"));
    order.pay_money = Text(o, "pay_money");
    order.pay_type_id = int(Int(o, "pay_type_id", 1));
    order.status = int(Int(o, "status"));
    order.create_time = Text(o, "create_time");
    data.orders.push_back(order);
  }
  for (const auto& p : root["phones"]) {
    Phone phone;
    phone.id = Int(p, "id");
    phone.owner = Int(p, "owner");
    phone.padcode = Text(p, "padcode");
    phone.name = Text(p, "name");
    phone.order_id = Int(p, "order_id");
    phone.status = int(Int(p, "status", 1));
    phone.group_id = Int(p, "group_id");
    phone.remain_hours = Int(p, "remain_hours");
    phone.create_time = Text(p, "create_time");
    // The session id and stream user id derive from padcode and id, so they must come after both
    // are read.
    GiveStreamLogin(phone);
    data.phones.push_back(phone);
  }
  for (const auto& s : root["shares"])
    data.shares.push_back({Int(s, "id"), Int(s, "phone_id"), Text(s, "auth_code"), Int(s, "auth_phone_id"),
                           int(Int(s, "days")), Text(s, "create_time"), Int(s, "receiver"), Int(s, "receiver_group")});
  for (const auto& m : root["messages"])
    data.messages.push_back({Int(m, "id"), Int(m, "owner"), Text(m, "title"), Text(m, "content"), int(Int(m, "status", 1)),
                             int(Int(m, "group_id", 1)), Text(m, "create_time"), Flag(m, "is_read")});
  for (const auto& d : root["device_types"])
    data.device_types.push_back({Text(d, "imei"), Text(d, "serialno"), Text(d, "wifimac"), Text(d, "androidid"),
                                 Text(d, "model"), Text(d, "brand"), Text(d, "manufacturer")});
  // This is checked only after everything has been read, so on failure `data` is already partly
  // filled.
  if (data.accounts.empty()) {
    error = "seed file has no account: " + path;
    return false;
  }
  // New ids continue above every seeded one.
  auto raise = [&](int64_t id) { data.next_id = std::max(data.next_id, id); };
  for (const auto& x : data.groups) raise(x.id);
  for (const auto& x : data.phones) raise(x.id);
  for (const auto& x : data.orders) raise(x.id);
  for (const auto& x : data.messages) raise(x.id);
  // A share's auth_phone_id is a handle in the same id space, so it raises next_id too. Seeded
  // phones up to 100250 make the next NewId 100251, while next_id is never lowered below its
  // start.
  for (const auto& x : data.shares) raise(std::max(x.id, x.auth_phone_id));
  return true;
}

void AddBulkPhones(StoreData& data, int phones, int groups) {
  // Nothing is added without phones or without an account; a group count of 0 or less becomes one
  // group.
  if (phones <= 0 || data.accounts.empty()) return;
  if (groups <= 0) groups = 1;
  const int64_t owner = data.accounts.front().id;
  std::vector<int64_t> group_ids;
  for (int g = 0; g < groups; ++g) {
    const int64_t id = data.NewId();
    data.groups.push_back({id, owner, "批量分组" + std::to_string(g + 1)});
    group_ids.push_back(id);
  }
  const std::string created = NowText();
  for (int i = 0; i < phones; ++i) {
    Phone phone;
    phone.id = data.NewId();
    phone.owner = owner;
    char code[32];
    // The first bulk phone is "BK00000000001"; its number is the position in this batch, not its
    // id.
    std::snprintf(code, sizeof code, "BK%011d", i + 1);
    phone.padcode = code;
    phone.name = "批量手机" + std::to_string(i + 1);
    // Every seventh phone, i = 0, 7, 14 and so on, gets status 0.
    phone.status = i % 7 == 0 ? 0 : 1;
    // Phones are dealt round-robin over the new groups.
    phone.group_id = group_ids[i % groups];
    // Hours range from 24 to 2023: i = 0 gives 24, i = 1 gives 61, and i = 55 gives 24 + 2035 %
    // 2000 = 59.
    phone.remain_hours = 24 + (i * 37) % 2000;
    phone.create_time = created;
    // These phones are listed but never started, though they still get a stream login.
    phone.streams = false;
    GiveStreamLogin(phone);
    data.phones.push_back(phone);
  }
}

}  // namespace cloudsim
