/*
 * Implements the store's lookups, task filing and id helpers. Every Find* scans its vector in
 * order and returns the first match, or null. Callers are expected to hold the store lock through
 * ServiceStore::With. Two free helpers give phones their stream login and format the local time.
 */
#include "service_store.h"

#include <ctime>

namespace cloudsim {

namespace {
template <class T, class Pred>
T* FindIn(std::vector<T>& items, Pred pred) {
  // The pointer points into the vector and stays valid only until that vector grows.
  for (auto& item : items)
    if (pred(item)) return &item;
  return nullptr;
}
}  // namespace

Account* StoreData::FindAccount(int64_t id) {
  return FindIn(accounts, [&](const Account& a) { return a.id == id; });
}
Account* StoreData::FindAccountByName(const std::string& username) {
  return FindIn(accounts, [&](const Account& a) { return a.username == username; });
}
Account* StoreData::FindAccountByPhone(const std::string& phone) {
  // An empty phone number never matches, even an account stored with no phone.
  return FindIn(accounts, [&](const Account& a) { return !phone.empty() && a.phone == phone; });
}
PhoneGroup* StoreData::FindGroup(int64_t owner, int64_t id) {
  return FindIn(groups, [&](const PhoneGroup& g) { return g.owner == owner && g.id == id; });
}
Phone* StoreData::FindPhone(int64_t id) {
  return FindIn(phones, [&](const Phone& p) { return p.id == id; });
}
Phone* StoreData::FindPhoneByCode(const std::string& padcode) {
  return FindIn(phones, [&](const Phone& p) { return p.padcode == padcode; });
}
Combo* StoreData::FindCombo(int64_t id) {
  return FindIn(combos, [&](const Combo& c) { return c.id == id; });
}
Order* StoreData::FindOrder(const std::string& order_no) {
  // An empty order number never matches.
  return FindIn(orders, [&](const Order& o) { return !order_no.empty() && o.order_no == order_no; });
}
PhoneShare* StoreData::ShareOfPhone(int64_t phone_id) {
  return FindIn(shares, [&](const PhoneShare& s) { return s.phone_id == phone_id; });
}
PhoneShare* StoreData::ReceivedShare(int64_t account, int64_t phone_id) {
  return FindIn(shares, [&](const PhoneShare& s) { return s.receiver == account && s.phone_id == phone_id; });
}

int64_t StoreData::AddTask(RelayTask task) {
  // Ids start at 5000000001. The map orders them by id, so begin() is always the oldest, and past
  // 5000 tasks the oldest are dropped.
  const int64_t id = ++next_task;
  tasks[id] = std::move(task);
  while (tasks.size() > 5000) tasks.erase(tasks.begin());
  return id;
}

std::optional<int64_t> StoreData::SessionAccount(const std::string& token) const {
  auto it = sessions.find(token);
  if (it == sessions.end()) return std::nullopt;
  return it->second;
}

int64_t StoreData::FirstGroupOf(int64_t owner) const {
  // Scans in vector order, so the first group made for the owner wins; 0 when the owner has none.
  for (const auto& g : groups)
    if (g.owner == owner) return g.id;
  return 0;
}

void GiveStreamLogin(Phone& p) {
  // Padcode "AC21020100001" with id 100001 gives session "sess-AC21020100001" and stream user
  // 800001.
  p.session_id = "sess-" + p.padcode;
  p.stream_user_id = 700000 + p.id;
}

std::string NowText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills a local struct, so concurrent calls do not share the C library's static
  // buffer.
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace cloudsim
