/*
 * Window-free helpers behind the main window: tile sizes and grid counts, the texts for badges,
 * levels, status and remaining days, page numbers, filtering and sorting of the phone list, the
 * ids sent to the viewer, menu item names, and joined phone names. Each helper reads only its
 * arguments. FilterAndSortOrder is the core of the list view. It returns indexes into the full
 * phone vector, and FilterAndSort copies the records in that order.
 */
#include "main_wnd_model.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace mainwnd {

// Any mode other than 1 or 2 gets the largest size. Landscape swaps width and height, so mode 1 in
// landscape is 190 by 107.
TileSize TileSizeFor(int viewModeItem, bool portrait) {
  TileSize size{214, 380};
  if (viewModeItem == 1) size = {107, 190};
  if (viewModeItem == 2) size = {53, 95};
  if (!portrait) std::swap(size.width, size.height);
  return size;
}

CString BadgeText(const tagPhoneInfo& phone, const CString& accountId) {
  // Type "0" or an empty authorized user gives one text. Otherwise the text depends on whether the
  // authorized user is this account.
  if (phone.auth_type_id == CString(u"0") || phone.auth_user_id.IsEmpty()) return u"授权";
  return phone.auth_user_id == accountId ? CString(u"被授权") : CString(u"已授权");
}

CString LevelText(const tagPhoneInfo& phone, const std::vector<OrderInfo>& orders,
                  const std::vector<ComboInfo>& combos) {
  auto order = std::find_if(orders.begin(), orders.end(), [&](const OrderInfo& o) { return o.id == phone.order_id; });
  // A phone with no matching order, or an order with no matching combo, falls back to VIP.
  if (order == orders.end()) return u"VIP";
  auto combo = std::find_if(combos.begin(), combos.end(), [&](const ComboInfo& c) { return c.id == order->combo_id; });
  if (combo == combos.end()) return u"VIP";
  return combo->name;
}

// Only status "1" reads as online; any other value reads as unknown.
CString OnlineText(const tagPhoneInfo& phone) { return phone.status == CString(u"1") ? u"在线" : u"未知"; }

// Reads the leading integer after spaces and tabs, clamped to int. " 36.9" gives 36, text without
// a leading number gives 0, and a value past INT_MAX gives INT_MAX.
int RemainHours(const CString& text) {
  const std::string utf8 = text.ToUtf8();
  const char* p = utf8.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(p, &end, 10);
  if (end == p) return 0;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

CString DaysText(const tagPhoneInfo& phone) {
  // Whole days, rounded toward zero: 47 hours show 1 day, and -5 hours show 0.
  return CString(std::to_string(RemainHours(phone.remain_hours) / 24)) + u"天";
}

int DueCount(const std::vector<tagPhoneInfo>& phones) {
  return static_cast<int>(
      std::count_if(phones.begin(), phones.end(), [](const tagPhoneInfo& p) { return RemainHours(p.remain_hours) < 24; }));
}

bool IsSharedWithAccount(const tagPhoneInfo& phone, const CString& accountId) {
  return phone.auth_user_id == accountId;
}

int TileColumns(int windowWidth, const TileSize& tile) {
  if (tile.width <= 0) return 0;
  // Each tile takes its width plus 20. A 1400-wide window with 214-wide tiles fits (1400-330)/234
  // = 4 columns.
  return std::max(0, (windowWidth - 330) / (tile.width + 20));
}

int TileRows(int windowHeight, const TileSize& tile) {
  if (tile.height <= 0) return 0;
  // Each row takes the tile's height plus 30. A 900-high window with 380-high tiles fits
  // (900-170)/410 = 1 row.
  return std::max(0, (windowHeight - 170) / (tile.height + 30));
}

int TilesPerPage(int windowWidth, int windowHeight, const TileSize& tile) {
  return TileColumns(windowWidth, tile) * TileRows(windowHeight, tile);
}

int PageCount(int checkedCount, bool visible, int windowWidth, int windowHeight, const TileSize& tile) {
  // With nothing checked, or the grid hidden, there is one page.
  if (checkedCount <= 0 || !visible) return 1;
  const int perPage = TilesPerPage(windowWidth, windowHeight, tile);
  if (perPage <= 0) return 1;
  // Rounds up: 9 phones at 4 per page give 2 + 1 = 3 pages.
  return checkedCount / perPage + (checkedCount % perPage ? 1 : 0);
}

// Reads only the leading digits and stops at the first other character: "12a" gives 12 and "a12"
// gives 0. Passing INT_MAX returns 0 at once, before the long long can overflow, and callers
// reject 0 as out of range.
int ParsePageNumber(const CString& text) {
  long long value = 0;
  for (char16_t ch : text.str()) {
    if (ch < u'0' || ch > u'9') break;
    value = value * 10 + (ch - u'0');
    if (value > INT_MAX) return 0;
  }
  return static_cast<int>(value);
}

namespace {

// The service writes "5.5" whatever the user's locale, which strtod would
// follow once the window kit has set it: read with from_chars instead.
double HoursKey(const CString& text) {
  const std::string utf8 = text.ToUtf8();
  const char* p = utf8.c_str();
  const char* end = p + utf8.size();
  while (p != end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  // A leading plus is skipped by hand because from_chars does not accept one.
  if (p != end && *p == '+') ++p;
  double value = 0;
  const auto [stop, error] = std::from_chars(p, end, value);
  // Unreadable, infinite and NaN values all sort as 0.
  if (error != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

}  // namespace

// Keeps the indexes of phones whose name contains the search, or every phone when the search is
// empty. It then stable-sorts them, so equal keys keep their list order. Level and None leave that
// order as it is, and descending reverses the whole result, ties included.
std::vector<uint32_t> FilterAndSortOrder(const std::vector<tagPhoneInfo>& all, const CString& search, SortKey key,
                                         bool descending) {
  std::vector<uint32_t> order;
  order.reserve(all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    if (search.IsEmpty() || all[i].name.Find(search) >= 0) order.push_back(static_cast<uint32_t>(i));
  }
  // Sorted by index over keys read once: records are never copied.
  auto byText = [&](CString tagPhoneInfo::*field) {
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return (all[a].*field).str() < (all[b].*field).str(); });
  };
  switch (key) {
    case SortKey::Name:
      byText(&tagPhoneInfo::name);
      break;
    case SortKey::State:
      byText(&tagPhoneInfo::status);
      break;
    case SortKey::RemainHours: {
      // Keys are indexed by position in all and parsed once per kept phone, not in every
      // comparison.
      std::vector<double> hours(all.size());
      for (uint32_t i : order) hours[i] = HoursKey(all[i].remain_hours);
      std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return hours[a] < hours[b]; });
      break;
    }
    case SortKey::Level:
    case SortKey::None:
      break;
  }
  if (descending) std::reverse(order.begin(), order.end());
  return order;
}

std::vector<tagPhoneInfo> FilterAndSort(const std::vector<tagPhoneInfo>& all, const CString& search, SortKey key,
                                        bool descending) {
  std::vector<tagPhoneInfo> shown;
  for (uint32_t i : FilterAndSortOrder(all, search, key, descending)) shown.push_back(all[i]);
  return shown;
}

std::vector<CString> ViewerPhoneIds(const tagPhoneInfo& opened, const std::vector<tagPhoneInfo>& checked,
                                    bool inStep) {
  // The opened phone always comes first; without step it is the only one.
  std::vector<CString> ids{opened.id};
  if (!inStep) return ids;
  for (const tagPhoneInfo& phone : checked) {
    // The opened phone is not repeated even if it is checked: opening A with A and B checked gives
    // A, B.
    if (phone.id != opened.id) ids.push_back(phone.id);
  }
  return ids;
}

MenuCommand MenuCommandFor(const CString& itemName) {
  static const std::pair<const char16_t*, MenuCommand> kNamed[] = {
      {u"PersonalCenterWnd", MenuCommand::PersonalCenter},
      {u"PurchaseHistory", MenuCommand::PurchaseHistory},
      {u"Logout", MenuCommand::Logout},
      {u"DeletePhoneGroup", MenuCommand::DeletePhoneGroup},
      {u"ChangePhoneGroup", MenuCommand::ChangePhoneGroup},
      {u"PhoneControl", MenuCommand::PhoneControl},
      {u"PhoneCopyNo", MenuCommand::PhoneCopyNo},
      {u"PhoneRename", MenuCommand::PhoneRename},
      {u"PhoneDeviceInit", MenuCommand::PhoneDeviceInit},
      {u"PhoneUpdate", MenuCommand::PhoneUpdate},
      {u"PhoneRestart", MenuCommand::PhoneRestart},
      {u"PhoneFactoryReset", MenuCommand::PhoneFactoryReset},
      {u"PhoneRenew", MenuCommand::PhoneRenew},
  };
  for (const auto& [name, command] : kNamed) {
    // These names are matched regardless of case.
    if (itemName.CompareNoCase(name) == 0) return command;
  }
  // These two match by prefix and with case, so item names that carry a suffix still map to their
  // command.
  if (itemName.str().starts_with(u"PhoneChangeGroup")) return MenuCommand::PhoneChangeGroup;
  if (itemName.str().starts_with(u"PhoneUploadFile")) return MenuCommand::PhoneUploadFile;
  return MenuCommand::None;
}

CString JoinedNames(const std::vector<CString>& names) {
  // At most five names are listed: with seven names, the first five are joined and the total 7 is
  // added after them.
  constexpr size_t kNamed = 5;
  CString text;
  for (size_t i = 0; i < names.size() && i < kNamed; ++i) {
    if (i) text += u"、";
    text += names[i];
  }
  if (names.size() > kNamed) text += u"等" + CString(std::to_string(names.size())) + u"台";
  return text;
}

std::vector<CString> NamesOf(const std::vector<tagPhoneInfo>& phones) {
  std::vector<CString> names;
  names.reserve(phones.size());
  for (const tagPhoneInfo& phone : phones) names.push_back(phone.name);
  return names;
}

}  // namespace mainwnd
