// The service's data in memory: accounts, sessions, groups, phones, plans,
// orders, messages, shares and device identities. One lock guards it all;
// every route takes it for the length of one request.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cloudsim {

struct Account {
  int64_t id = 0;
  std::string username, password, phone, nickname;
};

struct PhoneGroup {
  int64_t id = 0;
  int64_t owner = 0;
  std::string name;
};

struct Phone {
  int64_t id = 0;
  int64_t owner = 0;
  std::string padcode, name;
  int64_t order_id = 0;
  int status = 1;
  int64_t group_id = 0;
  int64_t remain_hours = 0;
  std::string create_time;
  std::string session_id;  // the streaming login of the simulated phone
  int64_t stream_user_id = 0;
  bool streams = true;     // false for the bulk phones of --phones, which are listed only
};

struct Combo {
  int64_t id = 0;
  std::string name, price;  // price as the service's decimal text
  int days = 0;
  int status = 1;
};

struct Order {
  int64_t id = 0;
  int64_t owner = 0;
  std::string order_no, out_trade_no;
  int type_id = 1;  // 1 purchase, 2 renewal
  int64_t combo_id = 0;
  int num = 0;
  std::string pay_money;
  int pay_type_id = 1;  // 1 WeChat, 2 Alipay
  int status = 0;       // 0 unpaid, 1 paid and assigned
  std::string create_time;
  std::vector<int64_t> phone_ids;  // renewed phones
};

struct Message {
  int64_t id = 0;
  int64_t owner = 0;
  std::string title, content;
  int status = 1;
  int group_id = 1;  // 1 notice, 2 message, 3 activity
  std::string create_time;
  bool is_read = false;
};

// One share of a phone: by code (auth_code is the code) or directly to an
// account (auth_code is "直接授权"). Unused codes have receiver 0.
struct PhoneShare {
  int64_t id = 0;
  int64_t phone_id = 0;
  std::string auth_code;
  int64_t auth_phone_id = 0;  // the receiver's handle of the phone, 0 while unused
  int days = 0;
  std::string create_time;
  int64_t receiver = 0;
  int64_t receiver_group = 0;
};

struct DeviceType {
  std::string imei, serialno, wifimac, androidid, model, brand, manufacturer;
};

// A WeChat QR login waiting to be scanned; it is approved after a number
// of polls or at once by a scan or the admin channel.
struct WeChatLogin {
  int polls = 0;
  bool approved = false;
  int64_t account = 0;
};

// A relay task whose result is asked for with the "-info" act.
struct RelayTask {
  std::string act, padcode, url;  // url: the screenshot, or the file pushed to the phone
  bool delivered = false;
  bool pending = false;  // a pushed file still on its way to the phone
};

struct StoreData {
  std::vector<Account> accounts;
  std::vector<PhoneGroup> groups;
  std::vector<Phone> phones;
  std::vector<Combo> combos;
  std::vector<Order> orders;
  std::vector<Message> messages;
  std::vector<PhoneShare> shares;
  std::vector<DeviceType> device_types;
  std::map<std::string, int64_t> sessions;  // token -> account id
  std::map<std::string, WeChatLogin> wechat;  // state -> login
  std::map<int64_t, RelayTask> tasks;        // task id -> task
  std::vector<std::string> relay_events;     // "reboot AC..." in order of arrival
  int64_t next_task = 5000000000;             // task ids need more than 32 bits
  int64_t free_devices = 0;
  int64_t next_id = 100000;
  std::string pc_version;

  int64_t NewId() { return ++next_id; }
  // Files a relay task under a new id; the oldest are forgotten beyond a bound.
  int64_t AddTask(RelayTask task);
  Account* FindAccount(int64_t id);
  Account* FindAccountByName(const std::string& username);
  Account* FindAccountByPhone(const std::string& phone);
  PhoneGroup* FindGroup(int64_t owner, int64_t id);
  Phone* FindPhone(int64_t id);
  Phone* FindPhoneByCode(const std::string& padcode);
  Combo* FindCombo(int64_t id);
  Order* FindOrder(const std::string& order_no);
  PhoneShare* ShareOfPhone(int64_t phone_id);
  // The share through which `account` received the phone, if any.
  PhoneShare* ReceivedShare(int64_t account, int64_t phone_id);
  std::optional<int64_t> SessionAccount(const std::string& token) const;
  int64_t FirstGroupOf(int64_t owner) const;
};

class ServiceStore {
 public:
  // Runs `fn` with the data under the lock and returns its result.
  template <class Fn>
  auto With(Fn&& fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    return fn(data_);
  }

 private:
  std::mutex mutex_;
  StoreData data_;
};

// Each phone streams under its own session; the ids only need to be stable.
void GiveStreamLogin(Phone& p);

// Local time as "YYYY-MM-DD HH:MM:SS".
std::string NowText();

}  // namespace cloudsim
