// The group and phone pickers against cloudsim's demo account, and the phone
// picker against a service that lists a phone under a group it does not
// belong to and two groups of one id: only the ticked phones come back.
#include <httplib.h>

#include <thread>

#include "select_phone_group_wnd.h"
#include "select_phone_wnd.h"
#include "tool_window_fixture.h"

namespace {

using namespace toolwnd;

// Reaches the picker's check lists through the running window; the reference cast throws
// std::bad_cast if the window is another type.
CSelectPhoneWnd& Picker(Window& w) { return dynamic_cast<CSelectPhoneWnd&>(w); }

// Gives phone ids as UTF-8, in output order, so assertions compare whole ordered lists.
std::vector<std::string> Ids(const std::vector<tagPhoneInfo>& phones) {
  std::vector<std::string> ids;
  for (const tagPhoneInfo& p : phones) ids.push_back(p.id.ToUtf8());
  return ids;
}

// The check box of the phone with `id` under group node `group`.
DuiLib::COptionUI* PhoneCheck(Window& w, size_t group, const char* id) {
  const auto& groupChecks = Picker(w).GroupChecks();
  // An out-of-range group index gives nullptr, which the callers' ASSERT_NE reports.
  if (group >= groupChecks.size()) return nullptr;
  // A phone can have a box under two groups, so a matching id counts only if its box is one of
  // this group's boxes.
  for (const auto& entry : Picker(w).PhoneChecks()) {
    if (entry.phone.id.ToUtf8() != id) continue;
    for (DuiLib::COptionUI* check : groupChecks[group].phoneChecks)
      if (check == entry.check) return check;
  }
  return nullptr;
}

// The texts of the row that holds `check`: name, state, time.
std::vector<std::string> RowTexts(DuiLib::COptionUI* check) {
  std::vector<std::string> texts;
  auto* row = dynamic_cast<DuiLib::CContainerUI*>(check->GetParent());
  if (!row) return texts;
  // Reads from the check box to the row's end: the name box, then the two fact labels that
  // MakePhoneNode adds after it.
  for (int i = row->GetItemIndex(check); i >= 0 && i < row->GetCount(); ++i)
    texts.push_back(row->GetItemAt(i)->GetText().ToUtf8());
  return texts;
}

class PickerTest : public ToolWindowTest {};

TEST_F(PickerTest, GroupPickerWritesOnlyAConfirmedChoice) {
  PhoneGroupInfo group;
  group.id = u"untouched";
  const int cancelled = Run(new CSelectPhoneGroupWnd(&group), u"SelectPhoneGroupWnd", [&](Window& w) {
    EXPECT_EQ(w.Title().toStdString(), "选择云手机组");
    auto* combo = dynamic_cast<DuiLib::CComboUI*>(Control(w, "Cmb_PhoneGroup"));
    ASSERT_NE(combo, nullptr);
    // The demo account has three groups, and the first starts selected.
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(combo->GetText().ToUtf8(), "默认分组");
    SaveScreenshot(w, "select_phone_group.png");
    ClickOn(w, "Btn_NO");
  });
  EXPECT_EQ(cancelled, DuiLib::IDCANCEL);
  EXPECT_EQ(group.id.ToUtf8(), "untouched");

  const int chosen = Run(new CSelectPhoneGroupWnd(&group), u"SelectPhoneGroupWnd", [&](Window& w) {
    dynamic_cast<DuiLib::CComboUI*>(Control(w, "Cmb_PhoneGroup"))->SelectItem(2);
    // Enter goes through ResponseDefaultKeyEvent, which clicks OK.
    uicore::testhook::PressKey(&w, DuiLib::VK_RETURN);  // as "确定" does
  });
  EXPECT_EQ(chosen, DuiLib::IDOK);
  EXPECT_EQ(group.id.ToUtf8(), "3");
  EXPECT_EQ(group.name.ToUtf8(), "测试组");
}

TEST_F(PickerTest, GroupPickerWithoutGroupsIgnoresOk) {
  // An unparsable group answer leaves the combo empty, so OK has nothing to choose.
  ASSERT_TRUE(sim.admin().ArmFault("non_json", "api/Index/listPhoneGroup"));
  PhoneGroupInfo group;
  group.id = u"untouched";
  const int result = Run(new CSelectPhoneGroupWnd(&group), u"SelectPhoneGroupWnd", [&](Window& w) {
    ClickOn(w, "Btn_OK");
    EXPECT_TRUE(w.IsVisible());  // still open: nothing to choose
    ClickOn(w, "Btn_Close");
  });
  EXPECT_EQ(result, DuiLib::IDCANCEL);
  EXPECT_EQ(group.id.ToUtf8(), "untouched");
}

TEST_F(PickerTest, PhoneTreeShowsEachGroupAndAGroupCheckTicksItsPhones) {
  // One placeholder entry shows whether a cancelled run leaves the list untouched.
  std::vector<tagPhoneInfo> phones{tagPhoneInfo{}};
  const int closed = Run(new CSelectPhoneWnd(&phones), u"SelectPhoneWnd", [&](Window& w) {
    EXPECT_EQ(w.Title().toStdString(), "选择云手机");
    const auto& groups = Picker(w).GroupChecks();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].check->GetText().ToUtf8(), "默认分组");
    EXPECT_EQ(groups[0].phoneChecks.size(), 5u);  // with the phone shared to the account
    EXPECT_EQ(groups[1].phoneChecks.size(), 4u);
    EXPECT_EQ(groups[2].phoneChecks.size(), 3u);
    // Name, online state and days + hours left.
    const std::pair<const char*, std::vector<std::string>> rows[] = {
        {"1001", {"云手机01", "在线", "30天0小时"}},
        {"1003", {"云手机03", "未知", "0天12小时"}},
        {"1005", {"云手机05", "在线", "1天23小时"}},
    };
    for (const auto& [id, texts] : rows) {
      // Phone 1005 sits under the second group; the other two are under the first.
      DuiLib::COptionUI* check = PhoneCheck(w, std::string(id) == "1005" ? 1 : 0, id);
      ASSERT_NE(check, nullptr) << id;
      EXPECT_EQ(RowTexts(check), texts) << id;
      // The whole name on hover, where the column cuts it.
      EXPECT_EQ(check->GetToolTip().ToUtf8(), texts[0]) << id;
    }
    SaveScreenshot(w, "select_phone.png");
    ClickOn(w, "Btn_Close");
  });
  EXPECT_EQ(closed, DuiLib::IDCANCEL);
  EXPECT_EQ(phones.size(), 1u);  // untouched

  const int confirmed = Run(new CSelectPhoneWnd(&phones), u"SelectPhoneWnd", [&](Window& w) {
    const auto& groups = Picker(w).GroupChecks();
    // This box is cleared again when its group box is cleared below, so 1002 does not reach the
    // output.
    PhoneCheck(w, 0, "1002")->Selected(true);
    groups[0].check->Selected(true);
    for (DuiLib::COptionUI* check : groups[0].phoneChecks) EXPECT_TRUE(check->IsSelected());
    groups[0].check->Selected(false);
    for (DuiLib::COptionUI* check : groups[0].phoneChecks) EXPECT_FALSE(check->IsSelected());
    // A real click ticks the third group's three phones; clearing 1010 leaves 1009 and 1011, in
    // tree order.
    uicore::testhook::Click(groups[2].check);
    PhoneCheck(w, 2, "1010")->Selected(false);
    ClickOn(w, "Btn_OK");
  });
  EXPECT_EQ(confirmed, DuiLib::IDOK);
  EXPECT_EQ(Ids(phones), (std::vector<std::string>{"1009", "1011"}));

  // With nothing ticked, OK still gives IDOK and clears the list left by the previous run.
  const int empty = Run(new CSelectPhoneWnd(&phones), u"SelectPhoneWnd", [&](Window& w) { ClickOn(w, "Btn_OK"); });
  EXPECT_EQ(empty, DuiLib::IDOK);
  EXPECT_TRUE(phones.empty());
}

// Serves cloudsim's own answers, reshaped: group 1 also lists phone 1005 of
// group 2, and a second group carries id 2.
class OddServiceTest : public ToolWindowTest {
 protected:
  // The simulator's answers are fetched once and reshaped, then served by a local HTTP server that
  // the client is pointed at.
  void SetUp() override {
    ToolWindowTest::SetUp();
    cloudsim::testing::ApiClient api = sim.client();
    ASSERT_TRUE(api.Login());
    Json::Value groups = api.Get("api/Index/listPhoneGroup").json;
    // resize(2) drops the third group, and the copy of the second group (id 2) is appended, giving
    // three groups with two of id 2.
    Json::Value copy = groups["data"]["list"][1];
    copy["name"] = "工作室副本";
    groups["data"]["list"].resize(2);
    groups["data"]["list"].append(copy);
    answers_["groups"] = groups;
    Json::Value first = api.Get("api/Index/listPhones?group_id=1&size=9999").json;
    const Json::Value second = api.Get("api/Index/listPhones?group_id=2&size=9999").json;
    // Group 1's answer also carries group 2's first phone, and the tree must still place it under
    // group 2.
    first["data"]["list"].append(second["data"]["list"][0]);
    answers_["1"] = first;
    answers_["2"] = second;
    server_.Get("/api/Index/listPhoneGroup", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(Json::FastWriter().write(answers_["groups"]), "application/json");
    });
    server_.Get("/api/Index/listPhones", [this](const httplib::Request& req, httplib::Response& res) {
      // Each phone request is answered by its group_id parameter; an id with no stored answer gets
      // JSON null.
      res.set_content(Json::FastWriter().write(answers_[req.get_param_value("group_id")]), "application/json");
    });
    // The system picks a free port, which is read back to build the base URL.
    const int port = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // The port is bound before the thread starts, so it already accepts connections when
    // ConfigureService points requests at it.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    DeploymentSettings settings;
    settings.serviceBaseUrl = CString::FromUtf8("http://127.0.0.1:" + std::to_string(port) + "/");
    settings.accessToken = CString::FromUtf8(sim.access_token());
    ConfigureService(settings);
  }
  void TearDown() override {
    // Stopping the server ends listen_after_bind, so the join returns.
    server_.stop();
    if (thread_.joinable()) thread_.join();
    ToolWindowTest::TearDown();
  }
  Json::Value answers_;
  httplib::Server server_;
  std::thread thread_;
};

TEST_F(OddServiceTest, EachCheckReturnsItsOwnPhoneAndOnlyTicked) {
  struct Case {
    const char* name;
    std::function<void(Window&)> tick;
    std::vector<std::string> chosen;
  } cases[] = {
      {"one phone under the first group of id 2",
       [](Window& w) { PhoneCheck(w, 1, "1007")->Selected(true); }, {"1007"}},
      {"the last phone of the first group",
       [](Window& w) { PhoneCheck(w, 0, "1004")->Selected(true); }, {"1004"}},
      {"the second group of id 2, whole, plus one phone again",
       [](Window& w) {
         // Output follows tree order: first 1007 from the first id-2 group, then the second
         // group's 1005, 1006 and 1008; its own 1007 is dropped as already chosen.
         PhoneCheck(w, 1, "1007")->Selected(true);
         Picker(w).GroupChecks()[2].check->Selected(true);
       },
       {"1007", "1005", "1006", "1008"}},
  };
  // Each case runs a fresh picker with an empty output list.
  for (const Case& c : cases) {
    std::vector<tagPhoneInfo> phones;
    Run(new CSelectPhoneWnd(&phones), u"SelectPhoneWnd", [&](Window& w) {
      const auto& groups = Picker(w).GroupChecks();
      ASSERT_EQ(groups.size(), 3u);
      // The stray phone sits under its own group, not the one that listed it.
      EXPECT_EQ(groups[0].phoneChecks.size(), 5u);
      EXPECT_EQ(PhoneCheck(w, 0, "1005"), nullptr);
      EXPECT_EQ(groups[1].phoneChecks.size(), 4u);
      // Both groups of id 2 show the same four phones, 1005 included.
      EXPECT_EQ(groups[2].phoneChecks.size(), 4u);
      c.tick(w);
      ClickOn(w, "Btn_OK");
    });
    EXPECT_EQ(Ids(phones), c.chosen) << c.name;
  }
}

}  // namespace
