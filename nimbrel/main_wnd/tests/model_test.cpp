// What the main window computes: tile sizes, row labels, paging, search and
// sort, the in-step list and menu dispatch.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

#include <stdlib.h>

#include <clocale>
#include <cmath>

#include "group_phone_lists.h"
#include "main_wnd_model.h"
#include "temp_dir.h"

namespace {

using namespace mainwnd;

// Padcode is "AC" followed by the id; by default 48 hours left and status "1".
tagPhoneInfo Phone(const char* id, const char* name, const char* hours = "48", const char* status = "1") {
  tagPhoneInfo p;
  p.id = id;
  p.padcode = CString("AC") + CString(id);
  p.name = name;
  p.remain_hours = hours;
  p.status = status;
  return p;
}

// Names as UTF-8 so a failing comparison prints readably.
std::vector<std::string> Names(const std::vector<tagPhoneInfo>& phones) {
  std::vector<std::string> names;
  for (const auto& p : phones) names.push_back(p.name.ToUtf8());
  return names;
}

TEST(MainWndModel, TileSizeTable) {
  // Medium halves large and small halves medium with integer division (107 / 2 = 53); landscape
  // swaps width and height; items -1 and 7 fall back to large.
  struct Case { int item; bool portrait; int w, h; } cases[] = {
      {0, true, 214, 380}, {1, true, 107, 190}, {2, true, 53, 95},   {0, false, 380, 214},
      {1, false, 190, 107}, {2, false, 95, 53}, {-1, true, 214, 380}, {7, false, 380, 214},
  };
  for (const Case& c : cases) {
    const TileSize s = TileSizeFor(c.item, c.portrait);
    EXPECT_EQ(s.width, c.w) << c.item << c.portrait;
    EXPECT_EQ(s.height, c.h) << c.item << c.portrait;
  }
}

TEST(MainWndModel, BadgeLevelAndDaysTable) {
  // Type "0" always reads 授权; any other type reads 被授权 when the authorized user is this account,
  // 已授权 for another account and 授权 when there is none.
  struct Badge { const char* type; const char* authUser; const char* expect; } badges[] = {
      {"0", "10001", "授权"}, {"1", "", "授权"}, {"1", "10001", "被授权"}, {"1", "10002", "已授权"}, {"2", "10001", "被授权"},
  };
  for (const Badge& b : badges) {
    tagPhoneInfo p;
    p.auth_type_id = b.type;
    p.auth_user_id = b.authUser;
    EXPECT_EQ(BadgeText(p, u"10001").ToUtf8(), b.expect) << b.type << "/" << b.authUser;
  }

  std::vector<OrderInfo> orders(1);
  orders[0].id = "7";
  orders[0].combo_id = "3";
  std::vector<ComboInfo> combos(1);
  combos[0].id = "3";
  combos[0].name = "SVIP";
  // The order is found by its id and its plan by combo_id; an unknown order id or a missing plan
  // both give "VIP".
  struct Level { const char* orderId; bool withPlan; const char* expect; } levels[] = {
      {"7", true, "SVIP"}, {"8", true, "VIP"}, {"7", false, "VIP"},
  };
  for (const Level& l : levels) {
    tagPhoneInfo p;
    p.order_id = l.orderId;
    EXPECT_EQ(LevelText(p, orders, l.withPlan ? combos : std::vector<ComboInfo>{}).ToUtf8(), l.expect);
  }

  // Days are hours / 24 truncated: 47 gives 1, 24 gives 1, 23 gives 0 and is due. Text, empty and
  // negative hours give 0 days and count as due; 99999999999999 saturates to 2147483647, and
  // 2147483647 / 24 = 89478485.
  struct Days { const char* hours; const char* days; bool due; } days[] = {
      {"47", "1天", false}, {"23", "0天", true}, {"24", "1天", false}, {"abc", "0天", true},
      {"", "0天", true},    {"-5", "0天", true},  {"99999999999999", "89478485天", false},
  };
  for (const Days& d : days) {
    const tagPhoneInfo p = Phone("1", "a", d.hours);
    EXPECT_EQ(DaysText(p).ToUtf8(), d.days) << d.hours;
    EXPECT_EQ(DueCount({p}), d.due ? 1 : 0) << d.hours;
  }
  // Status "1" reads 在线, status "0" reads 未知.
  EXPECT_EQ(OnlineText(Phone("1", "a", "1", "1")).ToUtf8(), "在线");
  EXPECT_EQ(OnlineText(Phone("1", "a", "1", "0")).ToUtf8(), "未知");
}

TEST(MainWndModel, PagingTable) {
  const TileSize large{214, 380};
  // (1150 - 330) / (214 + 20) gives 3 columns and (620 - 170) / (380 + 30) one row: 3 tiles per
  // page.
  EXPECT_EQ(TilesPerPage(1150, 620, large), 3);
  // With 3 per page, 4 checked need 2 pages; no checked phone, a hidden window or a 300 x 100
  // window that fits no tile all give 1.
  struct Case { int checked; bool visible; int w, h; int pages; } cases[] = {
      {10, true, 800, 1000, 3},   // 2 x 2 per page
      {0, true, 1150, 620, 1},    {5, false, 1150, 620, 1}, {5, true, 300, 100, 1},
      {3, true, 1150, 620, 1},    {4, true, 1150, 620, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PageCount(c.checked, c.visible, c.w, c.h, large), c.pages) << c.checked << " " << c.w << "x" << c.h;
  EXPECT_EQ(TilesPerPage(800, 1000, large), 4);

  // Only leading digits count, so "2x" is 2; "0" and a number beyond int both give 0.
  struct Jump { const char* text; int page; } jumps[] = {{"2", 2}, {"2x", 2}, {"abc", 0}, {"0", 0}, {"", 0},
                                                        {"99999999999", 0}};
  for (const Jump& j : jumps) EXPECT_EQ(ParsePageNumber(CString(j.text)), j.page) << j.text;
}

TEST(MainWndModel, SearchAndSortTable) {
  // Hours cover a whole number, a decimal, "nan", "inf" and plain text; "x" also has status "0".
  const std::vector<tagPhoneInfo> all = {Phone("1", "a1", "12"), Phone("2", "B1", "5.5"), Phone("3", "c2", "nan"),
                                         Phone("4", "B1", "inf"), Phone("5", "x", "abc", "0")};
  using V = std::vector<std::string>;
  // Ordinal order puts upper-case "B1" before lower-case "a1".
  EXPECT_EQ(Names(FilterAndSort(all, u"", SortKey::Name, false)), (V{"B1", "B1", "a1", "c2", "x"}));
  // No phone has an order, so all levels tie at "VIP" and the stable sort keeps the input order;
  // descending reverses that whole result, ties included.
  EXPECT_EQ(Names(FilterAndSort(all, u"", SortKey::Level, false)), (V{"a1", "B1", "c2", "B1", "x"}));
  EXPECT_EQ(Names(FilterAndSort(all, u"", SortKey::Level, true)), (V{"x", "B1", "c2", "B1", "a1"}));
  // Non-finite and non-numeric hours count 0 and keep their order.
  const auto byHours = FilterAndSort(all, u"", SortKey::RemainHours, false);
  // "nan", "inf" and "abc" all count 0 and keep their order (c2, then B1 with id 4, then x), ahead
  // of 5.5 and 12.
  EXPECT_EQ(Names(byHours), (V{"c2", "B1", "x", "B1", "a1"}));
  EXPECT_EQ(byHours[1].id.ToUtf8(), "4");
  // Status "0" sorts before "1"; the phones with "1" keep their order.
  EXPECT_EQ(Names(FilterAndSort(all, u"", SortKey::State, false)), (V{"x", "a1", "B1", "c2", "B1"}));
  // Search is case-sensitive: "1" finds three names, "b" finds none, as the names hold an
  // upper-case B.
  EXPECT_EQ(Names(FilterAndSort(all, u"1", SortKey::Name, false)), (V{"B1", "B1", "a1"}));
  EXPECT_EQ(Names(FilterAndSort(all, u"b", SortKey::Name, false)), V{});
  EXPECT_TRUE(FilterAndSort(all, u"zz", SortKey::Name, true).empty());
}

// Selects a locale that writes decimals with a comma for LC_NUMERIC, built
// into `folder` when the machine has none installed.
bool UseDecimalCommaLocale(const yctest::TempDir& folder) {
  // An installed locale is used first; otherwise one is built into the temporary folder and
  // LOCPATH points the C library at it. A failed localedef shows up as the second setlocale
  // failing.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
  const std::string build = "localedef -i de_DE -f UTF-8 '" + folder.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
  if (std::system(build.c_str()) == -1) return false;
  setenv("LOCPATH", folder.path().c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

// The window kit sets the user's locale; hours still read "5.5" as the
// service writes it.
TEST(MainWndModel, HoursSortIgnoresTheUserLocale) {
  // The previous numeric locale is restored right after the sort, before any expectation, so later
  // tests run in the locale they started in.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  yctest::TempDir folder;
  if (!UseDecimalCommaLocale(folder)) GTEST_SKIP() << "no locale with a decimal comma can be made";
  // A parse that followed a comma locale would stop at the dot and read both as 5, leaving "a"
  // first; reading 5.5 below 5.7 puts "b" first.
  const auto sorted = FilterAndSort({Phone("1", "a", "5.7"), Phone("2", "b", "5.5")}, u"", SortKey::RemainHours, false);
  std::setlocale(LC_NUMERIC, previous.c_str());
  unsetenv("LOCPATH");
  EXPECT_EQ(Names(sorted), (std::vector<std::string>{"b", "a"}));
}

// The list holds phone ids, not padcodes: alone it is the opened phone, in step the opened one is
// followed by the others in checked order without repeating itself.
TEST(MainWndModel, SyncList) {
  const tagPhoneInfo opened = Phone("2", "b");
  const std::vector<tagPhoneInfo> checked = {Phone("1", "a"), Phone("2", "b"), Phone("3", "c")};
  using V = std::vector<std::string>;
  auto ids = [](const std::vector<CString>& list) {
    V out;
    for (const auto& id : list) out.push_back(id.ToUtf8());
    return out;
  };
  EXPECT_EQ(ids(ViewerPhoneIds(opened, checked, false)), (V{"2"}));
  EXPECT_EQ(ids(ViewerPhoneIds(opened, checked, true)), (V{"2", "1", "3"}));
  EXPECT_EQ(ids(ViewerPhoneIds(opened, {}, true)), (V{"2"}));
}

TEST(MainWndModel, MenuDispatchTable) {
  // Listed names match ignoring case; PhoneChangeGroup and PhoneUploadFile match as prefixes with
  // case, so "PhoneChangeGroup2" matches while the lower- and upper-case spellings and the empty
  // name give None.
  struct Case { const char* name; MenuCommand command; } cases[] = {
      {"PersonalCenterWnd", MenuCommand::PersonalCenter}, {"purchasehistory", MenuCommand::PurchaseHistory},
      {"LOGOUT", MenuCommand::Logout}, {"DeletePhoneGroup", MenuCommand::DeletePhoneGroup},
      {"ChangePhoneGroup", MenuCommand::ChangePhoneGroup}, {"phonecontrol", MenuCommand::PhoneControl},
      {"PhoneCopyNo", MenuCommand::PhoneCopyNo}, {"PhoneRename", MenuCommand::PhoneRename},
      {"PhoneDeviceInit", MenuCommand::PhoneDeviceInit}, {"PhoneUpdate", MenuCommand::PhoneUpdate},
      {"PhoneRestart", MenuCommand::PhoneRestart}, {"PhoneFactoryReset", MenuCommand::PhoneFactoryReset},
      {"PhoneRenew", MenuCommand::PhoneRenew}, {"PhoneChangeGroup", MenuCommand::PhoneChangeGroup},
      {"PhoneChangeGroup2", MenuCommand::PhoneChangeGroup}, {"phonechangegroup", MenuCommand::None},
      {"PhoneUploadFile", MenuCommand::PhoneUploadFile}, {"PHONEUPLOADFILE", MenuCommand::None},
      {"Other", MenuCommand::None}, {"", MenuCommand::None},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuCommandFor(CString(c.name)), c.command) << c.name;
}

TEST(JoinedNames, FiveNamesThenTheCount) {
  // No names give an empty text; seven names show the first five and then the total count.
  EXPECT_EQ(JoinedNames({}), CString());
  EXPECT_EQ(JoinedNames({u"甲", u"乙"}), CString(u"甲、乙"));
  const std::vector<CString> seven = {u"1", u"2", u"3", u"4", u"5", u"6", u"7"};
  EXPECT_EQ(JoinedNames(seven), CString(u"1、2、3、4、5等7台"));
}

// The whole wait for the lists is bounded, whatever each request takes; a
// late list is dropped.
TEST(GroupPhoneLists, TheWaitIsBoundedAndEveryListCounts) {
  std::vector<PhoneGroupInfo> groups;
  for (int g = 0; g < 40; ++g) groups.push_back({CString(std::to_string(g)), u"组"});
  // Each group answers one phone whose id is the group id, so the last entry checks that lists
  // come back in group order.
  auto answered = [](std::vector<tagPhoneInfo>& phones, CString groupId, size_t& total) {
    tagPhoneInfo phone;
    phone.id = groupId;
    phones = {phone};
    total = 1;
    return BOOL(1);
  };
  GroupPhoneLists all = FetchGroupPhoneLists(groups, std::chrono::seconds(10), answered);
  EXPECT_TRUE(all.complete);
  EXPECT_FALSE(all.cut);
  ASSERT_EQ(all.phones.size(), 40u);
  EXPECT_EQ(all.phones[39].id.ToUtf8(), "39");

  // The shared promise keeps 39 of the requests blocked until the end of the test; only group "0"
  // answers at once.
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto silent = [released](std::vector<tagPhoneInfo>& phones, CString groupId, size_t& total) {
    if (groupId != CString(u"0")) released.wait();
    phones.resize(1);
    total = 1;
    return BOOL(1);
  };
  const auto start = std::chrono::steady_clock::now();
  GroupPhoneLists some = FetchGroupPhoneLists(groups, std::chrono::milliseconds(200), silent);
  // With a 200 millisecond bound the call returns well within 2 seconds although 39 requests never
  // answer, holding just group "0"'s phone.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_FALSE(some.complete);
  EXPECT_EQ(some.phones.size(), 1u);
  // Lets the still-waiting requests return so their threads end.
  release->set_value();

  // A single refused group (id "3") is enough to make the lists incomplete.
  auto refused = [](std::vector<tagPhoneInfo>&, CString groupId, size_t&) { return BOOL(groupId != CString(u"3")); };
  EXPECT_FALSE(FetchGroupPhoneLists(groups, std::chrono::seconds(10), refused).complete);
}

// A list is cut when its group holds more phones than the page brought,
// however many that is: a full page of a group of the same size is whole.
TEST(GroupPhoneLists, CutIsWhatTheGroupHoldsBeyondThePage) {
  const std::vector<PhoneGroupInfo> groups{{u"1", u"组"}};
  const struct {
    size_t listed, total;
    bool cut;
  } cases[] = {{9999, 9999, false}, {9999, 10000, true}, {3, 3, false}, {3, 5, true}, {0, 0, false}};
  for (const auto& c : cases) {
    auto page = [&c](std::vector<tagPhoneInfo>& phones, CString, size_t& total) {
      phones.resize(c.listed);
      total = c.total;
      return BOOL(1);
    };
    const GroupPhoneLists lists = FetchGroupPhoneLists(groups, std::chrono::seconds(10), page);
    EXPECT_EQ(lists.cut, c.cut) << c.listed << " of " << c.total;
    EXPECT_EQ(lists.phones.size(), c.listed);
  }
}

}  // namespace
