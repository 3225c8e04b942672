// How a failed request is told: the text of each kind of failure, the
// notice of a window not shown yet, and an ended session, told once, that
// closes the dialogs over the main window and leaves the main window.
#include <gtest/gtest.h>

#include <QByteArray>

#include <string>
#include <vector>

#include <duilib/UIlib.h>
#include <uicore/dispatch.h>

#include "failure_notice.h"
#include "message_wnd.h"
#include "service/service_session.h"
#include "skinpack.h"

namespace {

class FailureNotice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    uicore::EnsureApplication();
  }
  void SetUp() override {
    ASSERT_EQ(Skp_Init(), 1);
    InitRequestHeaders();
  }
  void TearDown() override {
    for (uicore::Window* w : uicore::Window::All()) w->Close(DuiLib::IDCANCEL);
    uicore::ProcessEvents(20);
    Skp_Unit();
  }

  // A window over `parent`, shown when `shown`.
  static HWND Window(HWND parent, bool shown = true) {
    auto* window = new CMessageWnd(0, u"提示", u"");
    window->Create(parent, u"MessageWnd", DuiLib::WS_POPUP | DuiLib::WS_CAPTION, 0);
    if (shown) window->ShowWindow(true, true);
    uicore::ProcessEvents(10);
    return window->GetHWND();
  }

  PromptFunction Recorder() {
    return [this](HWND, int, CString text) {
      told.push_back(text.ToUtf8());
      return DuiLib::IDOK;
    };
  }

  std::vector<std::string> told;
};

TEST_F(FailureNotice, EachKindOfFailureHasItsText) {
  const struct {
    RequestOutcome outcome;
    const char* text;
  } cases[] = {
      {{RequestFailure::kRefused, u"验证码错误"}, "验证码错误"},
      {{RequestFailure::kRefused, {}}, "修改失败"},
      {{RequestFailure::kNoAnswer, {}}, "网络连接异常，请检查网络后重试"},
      {{RequestFailure::kBadAnswer, {}}, "修改失败"},
      {{RequestFailure::kSessionEnded, {}}, "登录已失效，请重新登录"},
      {{RequestFailure::kNone, {}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureText(c.outcome, u"修改失败").ToUtf8(), c.text) << c.text;
}

// Told over a window still being built (in InitWindow, before the window
// is shown in the same turn), the notice waits for the loop.
TEST_F(FailureNotice, AWindowNotShownYetTellsOnceItShows) {
  const HWND hidden = Window(nullptr, false);
  EXPECT_FALSE(TellFailure(hidden, Recorder(), {RequestFailure::kNoAnswer, {}}, u"x"));
  EXPECT_TRUE(told.empty());
  DuiLib::ShowWindow(hidden, 5);
  uicore::ProcessEvents(10);
  EXPECT_EQ(told, std::vector<std::string>{"网络连接异常，请检查网络后重试"});
  EXPECT_FALSE(TellFailure(hidden, Recorder(), {}, u"x"));
  uicore::ProcessEvents(10);
  EXPECT_EQ(told.size(), 1u);
}

// The dialog that meets an ended session says so; it and the dialog it sits
// on close, the main window (no owner) stays for the logout; nobody says it
// again in this session, and the next login's session is told anew.
TEST_F(FailureNotice, AnEndedSessionIsToldOnceAndClosesTheDialogs) {
  SetApiAuthToken(u"first");
  const HWND main = Window(nullptr);
  const HWND dialog = Window(main);
  const HWND picker = Window(dialog);
  EXPECT_FALSE(ClaimSessionEndNotice());  // nothing refused yet
  MarkSessionRefused(u"first");
  EXPECT_TRUE(TellFailure(picker, Recorder(), {RequestFailure::kSessionEnded, {}}, u"x"));
  uicore::ProcessEvents(20);
  EXPECT_EQ(told, std::vector<std::string>{"登录已失效，请重新登录"});
  EXPECT_FALSE(DuiLib::IsWindow(picker));
  EXPECT_FALSE(DuiLib::IsWindow(dialog));
  EXPECT_TRUE(DuiLib::IsWindow(main));
  TellSessionEnded(main, Recorder());
  EXPECT_EQ(told.size(), 1u);

  SetApiAuthToken(u"second");
  MarkSessionRefused(u"second");
  TellSessionEnded(main, Recorder());
  EXPECT_EQ(told.size(), 2u);
}

}  // namespace
