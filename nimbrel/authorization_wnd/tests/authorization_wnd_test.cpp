// The authorization window offscreen against cloudsim: the days check, the
// order of its notices, sharing by account and by code, copying the code and
// withdrawing a share.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

#include "authorization_wnd.h"
#include "window_fixture.h"

namespace {

// Opens windows offscreen with a recording prompt: each notice text is appended to prompts, and
// each question returns answer.
class AuthorizationWndTest : public wndtest::WindowFixture {
 protected:
  CAuthorizationWnd* OpenFor(const char* phoneId) {
    return Open(new CAuthorizationWnd(Phone(phoneId), Recorder()), u"AuthorizationWnd");
  }
  static bool Visible(CAuthorizationWnd* w, const char16_t* name) { return Find(w, name)->IsVisible(); }
  // Parses the body of the latest request sent to path; the value stays empty when none was sent.
  Json::Value LastBody(const std::string& path) {
    const auto sent = Requests(path);
    Json::Value body;
    if (!sent.empty()) Json::Reader().parse(sent.back()["body"].asString(), body);
    return body;
  }
  // The phones that `user` sees in all its groups.
  std::vector<std::string> PhonesOf(const char* user, const char* password) {
    // Logs in as the given user before listing its groups and phones; a result other than 1 fails
    // the test.
    EXPECT_EQ(ApiLoginByPassword(CString::FromUtf8(user), CString::FromUtf8(password)), 1);
    std::vector<PhoneGroupInfo> groups;
    ApiListPhoneGroup(groups);
    std::vector<std::string> ids;
    for (const PhoneGroupInfo& group : groups) {
      std::vector<tagPhoneInfo> phones;
      ApiListPhones(phones, group.id);
      for (const tagPhoneInfo& phone : phones) ids.push_back(phone.id.ToUtf8());
    }
    return ids;
  }
};

// Traces the helpers with 4 days left: only "1" to "4" pass, while zero, five, signs, spaces,
// decimals, letters, an empty text and eleven digits give none.
TEST(AuthorizationDays, WholeDaysUpToThePhonesRemainingDays) {
  EXPECT_EQ(authwnd::RemainDays(u"100"), 4);
  EXPECT_EQ(authwnd::RemainDays(u"23"), 0);
  EXPECT_EQ(authwnd::RemainDays(u""), 0);
  struct {
    const char16_t* typed;
    int days;  // 0: refused
  } cases[] = {{u"4", 4}, {u"1", 1}, {u"5", 0}, {u"0", 0}, {u"", 0}, {u"abc", 0},
               {u"2.5", 0}, {u" 3", 0}, {u"-1", 0}, {u"99999999999", 0}};
  for (const auto& c : cases) EXPECT_EQ(authwnd::ShareDays(c.typed, 4).value_or(0), c.days) << CString(c.typed).ToUtf8();
}

TEST_F(AuthorizationWndTest, NoticesComeInOrderAndRefusalsSendNothing) {
  // Phone 1004 has 100 hours, so the form shows 4 days.
  CAuthorizationWnd* w = OpenFor("1004");  // 100 hours
  EXPECT_EQ(Page(w), 0);
  EXPECT_EQ(Text(w, u"Lbl_RemainDay"), "4天");
  EXPECT_EQ(Text(w, u"Lbl_PadCode"), "AC21010010004");
  EXPECT_TRUE(Selected(w, u"Chk_ModeAccount"));
  Shot(w, "authorization_new");
  // Each case sets the days, both boxes, the answer to the question and the account, and lists the
  // notices in Authorize's order. Only the last case passes the question, and the empty account
  // stops it.
  struct {
    const char* days;
    bool control, agreement;
    int answer;
    const char* account;
    std::vector<std::string> notices;
  } cases[] = {
      {"5", true, true, DuiLib::IDOK, "10002", {"没有这么多的可授权时长"}},
      {"", true, true, DuiLib::IDOK, "10002", {"请输入授权使用天数"}},
      {"0", true, true, DuiLib::IDOK, "10002", {"请输入授权使用天数"}},
      {"4", false, true, DuiLib::IDOK, "10002", {"请勾选协议"}},
      {"4", true, true, DuiLib::IDCANCEL, "10002", {"确定授权此云手机？"}},
      {"4", true, true, DuiLib::IDOK, "", {"确定授权此云手机？", "请输入被授权的账号ID", "授权失败"}},
  };
  for (const auto& c : cases) {
    // Notices are cleared so each case is judged alone; every field is typed again because the
    // form keeps them between cases.
    prompts.clear();
    answer = c.answer;
    Type(w, u"REdt_Day", c.days);
    Type(w, u"REdt_Account", c.account);
    static_cast<DuiLib::COptionUI*>(Find(w, u"Chk_Control"))->Selected(c.control);
    static_cast<DuiLib::COptionUI*>(Find(w, u"Chk_Agreement"))->Selected(c.agreement);
    Click(w, u"Btn_OK");
    EXPECT_EQ(prompts, c.notices) << c.days << " " << c.account;
  }
  // No case reached the service, and the form page stayed.
  EXPECT_TRUE(Requests("applyPhoneAuth").empty());
  EXPECT_EQ(Page(w), 0);
}

TEST_F(AuthorizationWndTest, SharingWithAnAccountShowsItAndTheAccountFindsThePhone) {
  CAuthorizationWnd* w = OpenFor("1004");
  Type(w, u"REdt_Day", "4");
  // An account containing quotes and a second id field goes out as one string value, not as extra
  // JSON fields, and the service's refusal text is shown.
  Type(w, u"REdt_Account", "10002\",\"id\":\"10001");
  Click(w, u"Chk_Control");
  Click(w, u"Chk_Agreement");
  Click(w, u"Btn_OK");
  // The service's refusal in its own words.
  EXPECT_EQ(prompts, (std::vector<std::string>{"确定授权此云手机？", "参数错误"}));
  EXPECT_EQ(LastBody("applyPhoneAuth")["id"], "10002\",\"id\":\"10001");  // one string, as typed

  // The valid account then succeeds. The request names the phone and the days, the window moves to
  // the details page showing the account, and the receiving account finds the phone among its
  // groups.
  Type(w, u"REdt_Account", "10002");
  Click(w, u"Btn_OK");
  EXPECT_EQ(prompts.back(), "授权成功");
  const Json::Value body = LastBody("applyPhoneAuth");
  EXPECT_EQ(body["phone_id"], "1004");
  EXPECT_EQ(body["days"], "4");
  EXPECT_EQ(Page(w), 1);
  EXPECT_TRUE(Visible(w, u"HL_AuthAccount"));
  EXPECT_FALSE(Visible(w, u"HL_AuthCode"));
  EXPECT_EQ(Text(w, u"Lbl_AuthAccount"), "10002");
  Shot(w, "authorization_account");
  const auto friendPhones = PhonesOf("friend", "friend123");
  EXPECT_NE(std::find(friendPhones.begin(), friendPhones.end(), "1004"), friendPhones.end());
}

TEST_F(AuthorizationWndTest, ACodeIsMadeCopiedAndWithdrawn) {
  // 47 hours leaves one whole day, so "1" is the only length accepted.
  CAuthorizationWnd* w = OpenFor("1005");  // 47 hours: one day
  Click(w, u"Chk_ModeKey");
  EXPECT_FALSE(Visible(w, u"HL_Account"));
  Type(w, u"REdt_Day", "1");
  Click(w, u"Chk_Control");
  Click(w, u"Chk_Agreement");
  Click(w, u"Btn_OK");
  ASSERT_EQ(prompts.back(), "授权成功");
  EXPECT_EQ(Page(w), 1);
  const std::string code = Text(w, u"Lbl_AuthCode");
  // The code has eight characters and is shown as not redeemed, with the account row hidden.
  EXPECT_EQ(code.size(), 8u);
  EXPECT_EQ(Text(w, u"Lbl_AuthIsUse"), "未使用");
  EXPECT_FALSE(Visible(w, u"HL_AuthAccount"));
  Shot(w, "authorization_code");

  Click(w, u"Btn_AuthCode");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), code);
  EXPECT_EQ(prompts.back(), "复制授权码 [" + code + "] 成功");

  // Refusing the question sends no cancel request; accepting sends the copied code and returns to
  // the form.
  answer = DuiLib::IDCANCEL;
  Click(w, u"Btn_AuthCancel");
  EXPECT_TRUE(Requests("cancelPhoneAuthCode").empty());
  answer = DuiLib::IDOK;
  Click(w, u"Btn_AuthCancel");
  EXPECT_EQ(prompts.back(), "取消授权成功");
  EXPECT_EQ(LastBody("cancelPhoneAuthCode")["auth_code"], code);
  EXPECT_EQ(Page(w), 0);
}

TEST_F(AuthorizationWndTest, ExistingSharesShowTheirKindAndAreWithdrawnByTheirHandle) {
  // Phone 1001 already has a code share and 1002 a direct share to account 10002, so each opens on
  // the details page.
  CAuthorizationWnd* code = OpenFor("1001");
  EXPECT_EQ(Page(code), 1);
  EXPECT_EQ(Text(code, u"Lbl_AuthCode"), "K7Q2M9XA");
  EXPECT_EQ(Text(code, u"Lbl_AuthIsUse"), "未使用");
  EXPECT_EQ(Text(code, u"Lbl_DueTime"), "-");
  code->Close(DuiLib::IDCANCEL);

  CAuthorizationWnd* direct = OpenFor("1002");
  EXPECT_TRUE(Visible(direct, u"HL_AuthAccount"));
  EXPECT_FALSE(Visible(direct, u"HL_AuthIsUse"));
  EXPECT_EQ(Text(direct, u"Lbl_AuthAccount"), "10002");
  Click(direct, u"Btn_AuthCancel");
  EXPECT_EQ(prompts.back(), "取消授权成功");
  // The direct share is withdrawn by its auth_phone_id, not by the marker code.
  EXPECT_EQ(LastBody("cancelPhoneAuth")["auth_phone_id"], "9001");
}

}  // namespace
