// The personal centre against cloudsim: its pages for a bound and an unbound
// account, the local refusals (nothing sent), the three changes as the
// service keeps them, and the two SMS countdowns on a driven clock.
#include <fstream>

#include "personal_center_wnd.h"
#include "temp_dir.h"
#include "tool_window_fixture.h"

namespace {

using namespace toolwnd;

// The SMS code the simulated service accepts.
constexpr const char* kSmsCode = cloudsim::kDefaultSmsCode;
// The request paths of the three changes, so that a zero total across them proves that nothing was
// changed.
const char* const kChangePaths[] = {"api/Index/updateUser", "api/Login/setPwd", "api/Login/bindPhone"};

// A missing control counts as hidden.
bool IsVisible(Window& w, const char* name) {
  DuiLib::CControlUI* control = Control(w, name);
  return control && control->IsVisible();
}

class PersonalCenterTest : public ToolWindowTest {
 protected:
  using ToolWindowTest::ToolWindowTest;

  // Clicks `button` and returns the notice it gave.
  std::string NoticeOf(Window& w, const char* button) {
    // AnswerNextMessage collects the text of the next message box, so exactly one notice is
    // expected per click.
    std::vector<std::string> notices;
    AnswerNextMessage(notices);
    ClickOn(w, button);
    EXPECT_EQ(notices.size(), 1u) << button;
    return notices.empty() ? std::string() : notices[0];
  }
  size_t ChangesSent() const {
    size_t n = 0;
    for (const char* path : kChangePaths) n += Requests(path).size();
    return n;
  }
  // Reads the account back from the service after the window has closed.
  AccountInfo Account() {
    AccountInfo account;
    EXPECT_TRUE(ApiGetUserInfo(account));
    return account;
  }
};

TEST_F(PersonalCenterTest, BoundAccountPagesRouteToTheNumberAndTheChangePage) {
  Run(new CPersonalCenterWnd, u"PersonalCenterWnd", [&](Window& w) {
    EXPECT_EQ(w.Title().toStdString(), "个人中心");
    // The window opens on the personal page with the nickname from the seeded account.
    EXPECT_EQ(TabPage(w), 0);
    EXPECT_EQ(Text(w, "REdt_PersonalNickname"), "演示账号");
    SaveScreenshot(w, "personal_center.png");
    struct Step {
      const char* click;
      int page;
    } steps[] = {{"Chk_Password", 1}, {"Chk_BindPhone", 4}, {"Btn_BindPhone", 3}, {"Chk_Personal", 0}};
    for (const Step& step : steps) {
      ClickOn(w, step.click);
      EXPECT_EQ(TabPage(w), step.page) << step.click;
      if (step.page == 1) {
        EXPECT_EQ(Text(w, "Lbl_PasswordPhone"), "13800000001");
      } else if (step.page == 4) {
        EXPECT_EQ(Text(w, "Lbl_BindPhone"), "13800000001");
      } else if (step.page == 3) {
        EXPECT_FALSE(IsVisible(w, "HL_IsBindPhone"));
      }
    }
    ClickOn(w, "Btn_Close");
  });
}

TEST_F(PersonalCenterTest, EmptyOrMismatchedInputsAreRefusedWithoutARequest) {
  struct Case {
    std::vector<std::pair<const char*, std::string>> typed;
    const char* page;
    const char* button;
    const char* notice;
  } cases[] = {
      {{}, "Chk_Personal", "Btn_PersonalOK", "昵称不能为空"},
      {{{"REdt_PasswordVerifyCode", kSmsCode}}, "Chk_Password", "Btn_PasswordOK", "密码不能为空"},
      {{{"REdt_PasswordNew", "abc12345"}}, "Chk_Password", "Btn_PasswordOK", "验证码不能为空"},
      {{{"REdt_PasswordNew", "abc12345"}, {"REdt_PasswordNewAgain", "abc1234"}, {"REdt_PasswordVerifyCode", kSmsCode}},
       "Chk_Password", "Btn_PasswordOK", "两次输入的密码不一样"},
      {{{"REdt_PasswordNew", "abc12345"}, {"REdt_PasswordVerifyCode", kSmsCode}},
       "Chk_Password", "Btn_PasswordOK", "两次输入的密码不一样"},
      {{{"REdt_BindVerifyCode", kSmsCode}}, "Btn_BindPhone", "Btn_BindOK", "手机号不能为空"},
      {{{"REdt_BindPhone", "13900000009"}}, "Btn_BindPhone", "Btn_BindOK", "验证码不能为空"},
  };
  for (const Case& c : cases) {
    Run(new CPersonalCenterWnd, u"PersonalCenterWnd", [&](Window& w) {
      // Btn_BindPhone sits on the bound page, so the phone tab is chosen first to reach it.
      if (std::string(c.page) == "Btn_BindPhone") ClickOn(w, "Chk_BindPhone");
      ClickOn(w, c.page);
      // InitWindow has already filled in the nickname, so the box is cleared for the empty case.
      if (std::string(c.button) == "Btn_PersonalOK") Control(w, "REdt_PersonalNickname")->SetText(u"");
      for (const auto& [box, text] : c.typed) Type(w, box, text);
      EXPECT_EQ(NoticeOf(w, c.button), c.notice);
      ClickOn(w, "Btn_Close");
    });
  }
  // Counts across all seven windows: none of the refusals reached the service.
  EXPECT_EQ(ChangesSent(), 0u);
}

TEST_F(PersonalCenterTest, ChangesReachTheServiceWhole) {
  const std::string nickname = "引号\"与\\反斜杠\",\"phone\":\"1";
  Run(new CPersonalCenterWnd, u"PersonalCenterWnd", [&](Window& w) {
    Control(w, "REdt_PersonalNickname")->SetText(u"");
    Type(w, "REdt_PersonalNickname", nickname);
    std::vector<std::string> notices;
    AnswerNextMessage(notices);
    PressEnterIn(w, "REdt_PersonalNickname");  // as "确认" does
    EXPECT_EQ(notices, std::vector<std::string>{"修改昵称成功"});

    ClickOn(w, "Chk_Password");
    Type(w, "REdt_PasswordNew", "new\"pass\\1");
    Type(w, "REdt_PasswordNewAgain", "new\"pass\\1");
    Type(w, "REdt_PasswordVerifyCode", "000000");
    // The notice is the service's own reply text, and the password stays as it was.
    EXPECT_EQ(NoticeOf(w, "Btn_PasswordOK"), "验证码错误");  // a wrong code changes nothing, in the service's words
    Control(w, "REdt_PasswordVerifyCode")->SetText(u"");
    Type(w, "REdt_PasswordVerifyCode", kSmsCode);
    EXPECT_EQ(NoticeOf(w, "Btn_PasswordOK"), "修改成功");

    ClickOn(w, "Chk_BindPhone");
    ClickOn(w, "Btn_BindPhone");
    Type(w, "REdt_BindPhone", "13800000002");  // the other account's number
    Type(w, "REdt_BindVerifyCode", kSmsCode);
    EXPECT_EQ(NoticeOf(w, "Btn_BindOK"), "该手机已绑定其他账号，请更换手机号后再试");
    Control(w, "REdt_BindPhone")->SetText(u"");
    Type(w, "REdt_BindPhone", "13900000009");
    EXPECT_EQ(NoticeOf(w, "Btn_BindOK"), "修改手机号成功");
    // After a successful bind the window stays on the bind page.
    EXPECT_EQ(TabPage(w), 3);
    // The new number shows the next time the tab is chosen.
    ClickOn(w, "Chk_Personal");
    ClickOn(w, "Chk_BindPhone");
    EXPECT_EQ(Text(w, "Lbl_BindPhone"), "13900000009");
    ClickOn(w, "Btn_Close");
  });
  const AccountInfo account = Account();
  EXPECT_EQ(account.nickname.ToUtf8(), nickname);
  EXPECT_EQ(account.phone.ToUtf8(), "13900000009");
  // The old password now gives 0 and the new one, with its quote and backslash, gives 1.
  EXPECT_EQ(ApiLoginByPassword(CString(cloudsim::testing::kDemoUser), CString(cloudsim::testing::kDemoPassword)), 0);
  EXPECT_EQ(ApiLoginByPassword(CString(cloudsim::testing::kDemoUser), CString::FromUtf8("new\"pass\\1")), 1);
}

TEST_F(PersonalCenterTest, BothCountdownsRunOnTheirOwnAndEndAfterThirtyTicks) {
  Run(new CPersonalCenterWnd, u"PersonalCenterWnd", [&](Window& w) {
    ClickOn(w, "Chk_Password");
    ClickOn(w, "Btn_PasswordVerifyCode");
    ClickOn(w, "Chk_BindPhone");
    ClickOn(w, "Btn_BindPhone");
    Type(w, "REdt_BindPhone", "13900000009");
    ClickOn(w, "Btn_BindVerifyCode");
    const UINT timers[] = {CPersonalCenterWnd::TIMER_PASSWORD_CODE, CPersonalCenterWnd::TIMER_BIND_CODE};
    const char* buttons[] = {"Btn_PasswordVerifyCode", "Btn_BindVerifyCode"};
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(Text(w, buttons[k]), "30s");
      EXPECT_FALSE(Control(w, buttons[k])->IsEnabled());
      EXPECT_TRUE(w.HasTimer(timers[k]));
    }
    // The password code runs five ticks ahead of the bind code.
    for (int tick = 1; tick <= 5; ++tick) w.Send(DuiLib::WM_TIMER, timers[0], 0);
    EXPECT_EQ(Text(w, buttons[0]), "25s");
    EXPECT_EQ(Text(w, buttons[1]), "30s");
    for (int tick = 1; tick <= 25; ++tick) {
      w.Send(DuiLib::WM_TIMER, timers[0], 0);
      w.Send(DuiLib::WM_TIMER, timers[1], 0);
    }
    EXPECT_EQ(Text(w, buttons[0]), "发送验证码");
    EXPECT_TRUE(Control(w, buttons[0])->IsEnabled());
    EXPECT_FALSE(w.HasTimer(timers[0]));
    // The bind countdown received 25 ticks: it shows 5s and its timer is still running.
    EXPECT_EQ(Text(w, buttons[1]), "5s");
    EXPECT_TRUE(w.HasTimer(timers[1]));
    ClickOn(w, "Btn_Close");
  });
  // One request per button, in click order: first to the account's number, then to the typed one.
  const std::vector<Json::Value> sent = Requests("api/Login/sendVerifyCode");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0]["body"].asString().find("13800000001"), std::string::npos);
  EXPECT_NE(sent[1]["body"].asString().find("13900000009"), std::string::npos);
}

// A refused SMS request says the service's reason and starts no countdown.
TEST_F(PersonalCenterTest, ARefusedCodeRequestIsSaidWithoutACountdown) {
  Run(new CPersonalCenterWnd, u"PersonalCenterWnd", [&](Window& w) {
    ClickOn(w, "Chk_BindPhone");
    ClickOn(w, "Btn_BindPhone");
    Type(w, "REdt_BindPhone", "12");
    // The service refuses "12" and its reason becomes the notice, with the button left untouched.
    EXPECT_EQ(NoticeOf(w, "Btn_BindVerifyCode"), "手机号格式错误");
    EXPECT_EQ(Text(w, "Btn_BindVerifyCode"), "获取验证码");
    EXPECT_TRUE(Control(w, "Btn_BindVerifyCode")->IsEnabled());
    EXPECT_FALSE(w.HasTimer(CPersonalCenterWnd::TIMER_BIND_CODE));
    ClickOn(w, "Btn_Close");
  });
}

// The demo account without a bound number.
cloudsim::ServiceSettings UnboundSettings() {
  // Kept static so that the seed file still exists when the fixture later reads seed_path.
  static yctest::TempDir folder;
  Json::Value seed;
  std::ifstream in(cloudsim::testing::DemoSeedPath());
  Json::Reader().parse(in, seed);
  // Clears the phone of the first seeded account, the one the tests log in as.
  seed["accounts"][0]["phone"] = "";
  const std::string path = folder.file("unbound.json");
  std::ofstream(path) << Json::StyledWriter().write(seed);
  cloudsim::ServiceSettings settings = cloudsim::testing::TestSettings();
  settings.seed_path = path;
  return settings;
}

class UnboundPersonalCenterTest : public PersonalCenterTest {
 protected:
  UnboundPersonalCenterTest() : PersonalCenterTest(UnboundSettings()) {}
};

TEST_F(UnboundPersonalCenterTest, PasswordTabLeadsToTheBindPage) {
  Run(new CPersonalCenterWnd, u"PersonalCenterWnd", [&](Window& w) {
    ClickOn(w, "Chk_Password");
    EXPECT_EQ(TabPage(w), 2);
    ClickOn(w, "Btn_PassworkBindPhone");
    EXPECT_EQ(TabPage(w), 3);
    EXPECT_TRUE(IsVisible(w, "HL_IsBindPhone"));
    // The tab check box stays on Chk_Password even though the page shown is the bind page.
    EXPECT_TRUE(IsSelected(w, "Chk_Password"));
    ClickOn(w, "Chk_BindPhone");
    // With no number bound, the phone tab opens the bind page directly, with the hint visible.
    EXPECT_EQ(TabPage(w), 3);
    EXPECT_TRUE(IsVisible(w, "HL_IsBindPhone"));
    ClickOn(w, "Btn_Close");
  });
}

}  // namespace
