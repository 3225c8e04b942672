// The message centre against cloudsim's demo messages: each tab lists its
// group, opening and switching tabs read the first message with one notice,
// the unread marks follow the clicks, and the service keeps what was read.
#include "message_center_wnd.h"
#include "tool_window_fixture.h"

namespace {

using namespace toolwnd;

CMessageCenterWnd& Center(Window& w) { return dynamic_cast<CMessageCenterWnd&>(w); }

std::vector<std::string> ShownTitles(Window& w) {
  std::vector<std::string> titles;
  for (DuiLib::COptionUI* entry : Center(w).ShownItems()) titles.push_back(entry->GetText().ToUtf8());
  return titles;
}

std::vector<std::string> Marks(Window& w) {
  return {Text(w, "Lbl_MsgUnread"), Text(w, "Lbl_NoticeUnread"), Text(w, "Lbl_ActivityUnread")};
}

class MessageCenterTest : public ToolWindowTest {
 protected:
  // The ids of the read notices sent since the log was cleared.
  std::vector<std::string> ReadNotices() const {
    std::vector<std::string> queries;
    for (const Json::Value& r : Requests("api/Index/infoMessage")) queries.push_back(r["query"].asString());
    return queries;
  }
};

TEST_F(MessageCenterTest, TabsRouteByGroupAndEachShowSendsOneReadNotice) {
  std::vector<std::string> notices;
  const int result = Run(new CMessageCenterWnd, u"MessageCenterWnd", [&](Window& w) {
    EXPECT_EQ(w.Title().toStdString(), "消息中心");
    EXPECT_TRUE(IsSelected(w, "Chk_Msg"));
    EXPECT_EQ(ShownTitles(w), (std::vector<std::string>{"云手机即将到期", "订单支付成功"}));
    EXPECT_EQ(Text(w, "Lbl_Title"), "云手机即将到期");
    EXPECT_EQ(Text(w, "Lbl_CreateTime"), Center(w).ShownMessages()[0].create_time.ToUtf8());
    EXPECT_FALSE(Text(w, "REdt_Content").empty());
    // The marks were set before the first message was shown.
    EXPECT_EQ(Marks(w), (std::vector<std::string>{"·", "·", "·"}));
    EXPECT_EQ(ReadNotices(), (std::vector<std::string>{"id=303"}));
    SaveScreenshot(w, "message_center.png");

    struct Tab {
      const char* option;
      std::vector<std::string> titles;
      const char* readId;
    } tabs[] = {{"Chk_Notice", {"系统维护通知", "新版本发布"}, "id=301"},
                {"Chk_Activity", {"双十二特惠"}, "id=305"},
                {"Chk_Msg", {"云手机即将到期", "订单支付成功"}, "id=303"}};
    for (const Tab& tab : tabs) {
      ASSERT_TRUE(sim.admin().ClearLog());
      ClickOn(w, tab.option);
      EXPECT_EQ(ShownTitles(w), tab.titles) << tab.option;
      EXPECT_EQ(Text(w, "Lbl_Title"), tab.titles[0]) << tab.option;
      EXPECT_EQ(ReadNotices(), (std::vector<std::string>{tab.readId})) << tab.option;
    }
    // A tab switch leaves the marks; a click on an entry recomputes them.
    EXPECT_EQ(Marks(w), (std::vector<std::string>{"·", "·", "·"}));
    ASSERT_TRUE(sim.admin().ClearLog());
    uicore::testhook::Click(Center(w).ShownItems()[1]);
    EXPECT_EQ(Text(w, "Lbl_Title"), "订单支付成功");
    EXPECT_EQ(ReadNotices(), (std::vector<std::string>{"id=304"}));
    EXPECT_EQ(Marks(w), (std::vector<std::string>{"", "", ""}));
    ClickOn(w, "Btn_Close");
  });
  EXPECT_EQ(result, DuiLib::IDCANCEL);

  std::vector<MessageInfo> messages;
  ASSERT_TRUE(ApiListMessage(messages));
  for (const MessageInfo& m : messages) EXPECT_EQ(m.is_read.ToUtf8(), "1") << m.id;  // every message was shown once
}

// A list that could not be fetched says so where a message would show:
// the network when it failed, else that the messages did not come.
TEST_F(MessageCenterTest, AFailedListIsSaidAndSendsNothing) {
  ASSERT_TRUE(sim.admin().ArmFault("drop", "api/Index/listMessage"));
  Run(new CMessageCenterWnd, u"MessageCenterWnd", [&](Window& w) {
    EXPECT_EQ(Text(w, "Lbl_Title"), "网络连接异常，请检查网络后重试");
    ClickOn(w, "Btn_Close");
  });
  ASSERT_TRUE(sim.admin().ArmFault("non_json", "api/Index/listMessage"));
  Run(new CMessageCenterWnd, u"MessageCenterWnd", [&](Window& w) {
    EXPECT_TRUE(ShownTitles(w).empty());
    EXPECT_EQ(Text(w, "Lbl_Title"), "获取消息失败");
    for (const char* name : {"Lbl_CreateTime", "REdt_Content"}) EXPECT_EQ(Text(w, name), "") << name;
    EXPECT_EQ(Marks(w), (std::vector<std::string>{"", "", ""}));
    ClickOn(w, "Chk_Activity");
    EXPECT_TRUE(ShownTitles(w).empty());
    ClickOn(w, "Btn_Close");
  });
  EXPECT_TRUE(Requests("api/Index/infoMessage").empty());
}

}  // namespace
