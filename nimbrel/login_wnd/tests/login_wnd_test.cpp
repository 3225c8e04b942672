// The login windows offscreen against cloudsim, driven by control name as a
// user would: the remember and auto-login choices, the refusal texts, the
// SMS-code countdown on a driven clock, the SMS login and the WeChat login.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "blocked_key_folder.h"
#include "client_folder.h"
#include "cloudsim_harness.h"
#include "login_settings.h"
#include "login_wnd.h"
#include "service/service_session.h"
#include "simulated_service.h"
#include "skinpack.h"
#include "startup_steps.h"
#include "task_threads.h"
#include "temp_dir.h"
#include "uicore/dispatch.h"
#include "uicore/testhook.h"
#include "utilkit.h"

namespace {

using namespace uicore::testhook;
using uicore::Element;
using uicore::Window;

// Records a test failure for a missing name but returns empty text, so the script keeps going.
std::string Text(Window& w, const char* name) {
  auto* control = dynamic_cast<DuiLib::CControlUI*>(FindControl(&w, name));
  EXPECT_NE(control, nullptr) << name;
  return control ? control->GetText().ToUtf8() : std::string();
}

// ASSERT_NE in this void helper returns only from the helper, not from the calling test.
void ClickOn(Window& w, const char* name) {
  Element* e = FindControl(&w, name);
  ASSERT_NE(e, nullptr) << name;
  Click(e);
}

void Type(Window& w, const char* name, const char* text) {
  Element* e = FindControl(&w, name);
  ASSERT_NE(e, nullptr) << name;
  TypeText(e, QString::fromUtf8(text));
}

bool IsSelected(Window& w, const char* name) {
  auto* option = dynamic_cast<DuiLib::COptionUI*>(FindControl(&w, name));
  return option && option->IsSelected();
}

bool IsEnabled(Window& w, const char* name) {
  auto* control = dynamic_cast<DuiLib::CControlUI*>(FindControl(&w, name));
  return control && control->IsEnabled();
}

// Answers the next message window: keeps its text and presses its button.
void AnswerNextMessage(std::vector<std::string>& texts) {
  // WhenModal queues the handler for the next modal window. `texts` is captured by reference and
  // must outlive that window.
  WhenModal([&texts](Window& w) {
    texts.push_back(Text(w, "REdt_Text"));
    ClickOn(w, "Btn_OK");
  });
}

void SaveScreenshot(Window& w, const char* name) {
  // Screenshots are saved only when YC_SCREENS_DIR is set; otherwise this does nothing.
  const char* folder = std::getenv("YC_SCREENS_DIR");
  if (!folder) return;
  QDir().mkpath(folder);
  Grab(&w).save(QString::fromUtf8(folder) + "/" + name);
}

int RunLoginWindow(std::function<void(Window&)> script) {
  // The script is queued before ShowModal so it runs inside the login window's modal loop. The
  // window is made with new because it deletes itself on close, and the modal result is returned
  // as an int.
  WhenModal(std::move(script));
  auto* login = new CLoginWnd;
  login->Create(nullptr, u"LoginWnd", DuiLib::UI_WNDSTYLE_DIALOG, DuiLib::WS_EX_WINDOWEDGE);
  login->CenterWindow();
  return static_cast<int>(login->ShowModal());
}

class LoginWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Runs once per suite: every test shares the application object and the skin pack.
    uicore::EnsureApplication();
    ASSERT_EQ(Skp_Init(), 1);
  }

  void SetUp() override {
    // Each test gets its own client folder, runtime folder and simulated service. AutoLoginPending
    // is reset because the global keeps its value across tests in one process.
    ASSERT_TRUE(sim_.ok()) << sim_.error();
    SetClientFolder(CString::FromUtf8(folder_.dir()));
    // The client's one-per-user lock lives here: tests run side by side
    // must not find each other's client running.
    const std::string runtime = folder_.file("runtime");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    PointClientAt(sim_);
    AutoLoginPending = TRUE;
  }

  // Drops handlers a test queued but never used, so they cannot answer a window of the next test.
  void TearDown() override { ClearModalHandlers(); }

  CString Stored(const char16_t* key) { return UK_GetString(ConfigIniPath(), u"UserInfo", key); }
  int StoredInt(const char16_t* key) { return UK_GetInt(ConfigIniPath(), u"UserInfo", key); }

  size_t LoginRequests() {
    size_t n = 0;
    // Each matching log entry adds one, since the comparison's bool counts as 0 or 1.
    for (const Json::Value& request : sim_.admin().Log()) n += request["path"].asString() == "/api/Login/index";
    return n;
  }

  void ArmFault(const char* kind, const char* path) {
    ASSERT_TRUE(sim_.admin().ArmFault(kind, path));
  }

  yctest::TempDir folder_;
  cloudsim::testing::LocalCloudSim sim_;
};

TEST_F(LoginWindowTest, SuccessfulPasswordLoginStoresTheChoices) {
  struct Case {
    bool remember, autoLogin;
    const char16_t* storedUser;
  } cases[] = {{true, true, u"demo"}, {true, false, u"demo"}, {false, true, u""}, {false, false, u""}};
  // Turned off so that no window of the table logs in by itself.
  AutoLoginPending = FALSE;
  for (const Case& c : cases) {
    // Emptying the token first makes the token check below prove that this window's login set it.
    ClearApiAuthToken();
    const int result = RunLoginWindow([&](Window& w) {
      Type(w, "REdt_UserName", "demo");
      Type(w, "REdt_Password", "demo123");
      if (c.remember) ClickOn(w, "Chk_Rememb");
      if (c.autoLogin) ClickOn(w, "Chk_AutoLogin");
      if (c.remember && c.autoLogin) SaveScreenshot(w, "login_password.png");
      ClickOn(w, "Btn_Login");
    });
    EXPECT_EQ(result, DuiLib::IDOK);
    EXPECT_FALSE(ApiAuthToken().IsEmpty());
    EXPECT_EQ(Stored(u"UserName"), CString(c.storedUser));
    EXPECT_EQ(ReadRememberedLogin().password, CString(c.remember ? u"demo123" : u""));
    EXPECT_EQ(StoredInt(u"Rememb"), c.remember ? 1 : 0);
    EXPECT_EQ(StoredInt(u"AutoLogin"), c.autoLogin ? 1 : 0);
    // The next window of the table starts from a file without choices.
    unlink(ConfigIniPath().ToUtf8().c_str());
  }
}

// Enter logs in once, from either box or from the window; Esc does not close
// the window that ends the program.
TEST_F(LoginWindowTest, EnterLogsInOnceAndEscapeIsIgnored) {
  // Each way of pressing Enter gets its own window. Escape is pressed first, and the window must
  // still be shown.
  AutoLoginPending = FALSE;
  const std::function<void(Window&)> presses[] = {
      [](Window& w) { PressEnterIn(FindControl(&w, "REdt_Password")); },
      [](Window& w) { PressEnterIn(FindControl(&w, "REdt_UserName")); },
      [](Window& w) { PressKey(&w, 0x0D); },
  };
  for (const auto& press : presses) {
    ClearApiAuthToken();
    const size_t before = LoginRequests();
    const int result = RunLoginWindow([&](Window& w) {
      PressKey(&w, 0x1B);
      ASSERT_TRUE(w.IsVisible());
      Type(w, "REdt_UserName", "demo");
      Type(w, "REdt_Password", "demo123");
      press(w);
    });
    EXPECT_EQ(result, DuiLib::IDOK);
    EXPECT_FALSE(ApiAuthToken().IsEmpty());
    // Exactly one login request per press, even when Enter starts in an edit box.
    EXPECT_EQ(LoginRequests(), before + 1);
  }
}

TEST_F(LoginWindowTest, StoredChoicesFillTheWindow) {
  // Stored without auto-login, so the window only fills in its boxes and arms no timer.
  SaveLoginChoices(true, false, u"demo", u"demo123");
  const int result = RunLoginWindow([](Window& w) {
    EXPECT_EQ(Text(w, "REdt_UserName"), "demo");
    EXPECT_EQ(Text(w, "REdt_Password"), "demo123");
    EXPECT_TRUE(IsSelected(w, "Chk_Rememb"));
    EXPECT_FALSE(IsSelected(w, "Chk_AutoLogin"));
    ClickOn(w, "Btn_Close");
  });
  EXPECT_EQ(result, DuiLib::IDCANCEL);
}

TEST_F(LoginWindowTest, RefusalForgetsTheCredentialsButAnUnreachableServiceDoesNot) {
  // Stored with auto-login, but AutoLoginPending is turned off so only the clicks below send
  // requests.
  SaveLoginChoices(true, true, u"demo", u"demo123");
  AutoLoginPending = FALSE;
  std::vector<std::string> messages;
  const int result = RunLoginWindow([&](Window& w) {
    // No answer, a success whose token is no text, the service's words under
    // an error status or in a header beside an empty body: no login, and no
    // refusal either.
    for (const char* fault : {"drop", "wrong_types", "status", "header_note"}) {
      // Each fault is armed for the login path before the click. The prompt it causes is answered
      // and its text kept for the check after the window closes.
      ArmFault(fault, "api/Login/index");
      AnswerNextMessage(messages);
      ClickOn(w, "Btn_Login");
      EXPECT_TRUE(ApiAuthToken().IsEmpty()) << fault;
      EXPECT_EQ(Stored(u"UserName"), CString(u"demo")) << fault;
      EXPECT_EQ(ReadRememberedLogin().password, CString(u"demo123")) << fault;
    }

    // Typing appends to the restored password, giving demo123x, which the service refuses. This is
    // the one case that forgets the stored account and password, while the edit box keeps its
    // text.
    Type(w, "REdt_Password", "x");
    AnswerNextMessage(messages);
    ClickOn(w, "Btn_Login");
    EXPECT_EQ(Text(w, "REdt_Password"), "demo123x");
    ClickOn(w, "Btn_Close");
  });
  EXPECT_EQ(result, DuiLib::IDCANCEL);
  // No answer is told as the network; an answer that is not the service's
  // as a login that failed for now.
  EXPECT_EQ(messages, (std::vector<std::string>{"登录失败，网络连接异常，请检查网络后重试！", "登录失败，请稍后重试！",
                                                "登录失败，请稍后重试！", "登录失败，请稍后重试！",
                                                "登录失败，账号密码不正确！"}));
  // The refusal empties UserName and Password but leaves Rememb and AutoLogin at 1.
  EXPECT_TRUE(Stored(u"UserName").IsEmpty());
  EXPECT_TRUE(Stored(u"Password").IsEmpty());
  EXPECT_EQ(StoredInt(u"Rememb"), 1);
  EXPECT_EQ(StoredInt(u"AutoLogin"), 1);
}

// A login whose password cannot be remembered (no key file can be written)
// still logs in, says so, and keeps the password remembered before.
TEST_F(LoginWindowTest, PasswordThatCannotBeRememberedIsToldAndTheOldOneKept) {
  SaveLoginChoices(true, false, u"demo", u"demo123");
  const CString sealed = Stored(u"Password");
  AutoLoginPending = FALSE;
  std::vector<std::string> messages;
  // Blocked before the window opens and until the test ends, so both the read in InitWindow and
  // the save after the login find no key.
  BlockedKeyFolder blocked;
  const int result = RunLoginWindow([&](Window& w) {
    // The stored password cannot be opened without its key either.
    EXPECT_EQ(Text(w, "REdt_Password"), "");
    Type(w, "REdt_Password", "demo123");
    ClickOn(w, "Chk_AutoLogin");
    WhenModal([&messages](Window& box) {
      messages.push_back(Text(box, "REdt_Text"));
      SaveScreenshot(box, "login_password_not_remembered.png");
      ClickOn(box, "Btn_OK");
    });
    ClickOn(w, "Btn_Login");
  });
  // The login still succeeds. The stored name and seal stay as before, while AutoLogin is written
  // as chosen.
  EXPECT_EQ(result, DuiLib::IDOK);
  EXPECT_EQ(messages, std::vector<std::string>{"登录成功，但未能记住密码（无法写入密钥文件），下次请重新输入密码。"});
  EXPECT_EQ(Stored(u"UserName"), CString(u"demo"));
  EXPECT_EQ(Stored(u"Password"), sealed);
  EXPECT_EQ(StoredInt(u"AutoLogin"), 1);
}

TEST_F(LoginWindowTest, NoticesWithoutARequest) {
  std::vector<std::string> messages;
  std::vector<std::string> captions;
  const int result = RunLoginWindow([&](Window& w) {
    Type(w, "REdt_UserName", "demo");
    WhenModal([&](Window& box) {
      captions.push_back(Text(box, "Lbl_Caption"));
      messages.push_back(Text(box, "REdt_Text"));
      ClickOn(box, "Btn_OK");
    });
    // Only the first handler records captions, so captions holds one entry: the caption of the
    // empty-password notice.
    ClickOn(w, "Btn_Login");
    AnswerNextMessage(messages);
    ClickOn(w, "Btn_Forget");
    AnswerNextMessage(messages);
    ClickOn(w, "Btn_CustomerService");
    // Switches to the SMS page. The phone box is empty, so the code request is stopped before
    // anything is sent.
    ClickOn(w, "Chk_VerifyCodeLogin");
    AnswerNextMessage(messages);
    ClickOn(w, "Btn_VerifyCode");
    ClickOn(w, "Btn_Close");
  });
  EXPECT_EQ(result, DuiLib::IDCANCEL);
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(captions, std::vector<std::string>{"提示"});
  EXPECT_EQ(messages[0], "请输入账号和密码！");
  EXPECT_EQ(messages[1], "请用短信验证码进行登录后重置密码");
  // The shipped settings name no chat group.
  EXPECT_EQ(messages[2], "暂未设置客服群，请联系您的服务提供方。");
  EXPECT_EQ(messages[3], "号码不能为空！");
  // Nothing was saved, and the simulated service logged no request.
  EXPECT_EQ(UK_IsFileExist(ConfigIniPath()), 0);
  EXPECT_TRUE(sim_.admin().Log().empty());
}

TEST_F(LoginWindowTest, CustomerServiceNamesTheDeploymentsChatGroup) {
  // The customer service text takes the group from this variable. It is unset after the window so
  // later tests see the shipped settings.
  setenv("YC_CUSTOMER_GROUP", "20261214", 1);
  std::vector<std::string> messages;
  RunLoginWindow([&](Window& w) {
    AnswerNextMessage(messages);
    ClickOn(w, "Btn_CustomerService");
    ClickOn(w, "Btn_Close");
  });
  unsetenv("YC_CUSTOMER_GROUP");
  EXPECT_EQ(messages, std::vector<std::string>{"请加入曜川qq群：20261214，谢谢！"});
}

TEST_F(LoginWindowTest, AutomaticLoginHappensOncePerProcess) {
  // A first window without auto-login leaves it pending; choosing both
  // options at a login makes the next window log in by itself, once.
  EXPECT_EQ(RunLoginWindow([](Window& w) {
              Type(w, "REdt_UserName", "demo");
              Type(w, "REdt_Password", "demo123");
              ClickOn(w, "Chk_Rememb");
              ClickOn(w, "Chk_AutoLogin");
              ClickOn(w, "Btn_Login");
            }),
            DuiLib::IDOK);
  EXPECT_TRUE(AutoLoginPending);

  ClearApiAuthToken();
  // The second window finds both choices stored. InitWindow clears the flag, and the timer logs in
  // while the script does nothing.
  EXPECT_EQ(RunLoginWindow([](Window&) {}), DuiLib::IDOK);
  EXPECT_FALSE(ApiAuthToken().IsEmpty());
  EXPECT_FALSE(AutoLoginPending);

  EXPECT_EQ(RunLoginWindow([](Window& w) {
              // Waits 1.5 s, past the 800 ms timer, on a condition that never holds. The third
              // window must not log in, so only the close ends it.
              EXPECT_FALSE(WaitUntil([] { return false; }, 1500));
              EXPECT_EQ(Text(w, "REdt_UserName"), "demo");
              ClickOn(w, "Btn_Close");
            }),
            DuiLib::IDCANCEL);
}

TEST_F(LoginWindowTest, AutoLoginWithoutRememberedPasswordSpendsItsTurn) {
  // Auto-login without remember: the timer is armed and the flag spent, but the boxes are empty,
  // so the timer sends nothing and the log stays empty.
  SaveLoginChoices(false, true, u"demo", u"demo123");
  EXPECT_EQ(RunLoginWindow([](Window& w) {
              EXPECT_TRUE(IsSelected(w, "Chk_AutoLogin"));
              EXPECT_EQ(Text(w, "REdt_UserName"), "");
              EXPECT_FALSE(WaitUntil([] { return false; }, 1500));
              ClickOn(w, "Btn_Close");
            }),
            DuiLib::IDCANCEL);
  EXPECT_FALSE(AutoLoginPending);
  EXPECT_TRUE(sim_.admin().Log().empty());
}

TEST_F(LoginWindowTest, CodeCountdownOnADrivenClockThenSmsLogin) {
  std::vector<std::string> messages;
  const int result = RunLoginWindow([&](Window& w) {
    ClickOn(w, "Chk_VerifyCodeLogin");
    Type(w, "REdt_Phone", "13800000001");
    ClickOn(w, "Btn_VerifyCode");
    EXPECT_EQ(Text(w, "Btn_VerifyCode"), "30s");
    EXPECT_FALSE(IsEnabled(w, "Btn_VerifyCode"));
    SaveScreenshot(w, "login_sms.png");
    for (int left = 29; left >= 1; --left) {
      // Timer messages are sent directly, so the countdown needs no real seconds. The 29 ticks
      // show 29s down to 1s, and the thirtieth restores the text and enables the button.
      w.Send(DuiLib::WM_TIMER, CLoginWnd::TIMER_CODE_COUNTDOWN, 0);
      EXPECT_EQ(Text(w, "Btn_VerifyCode"), std::to_string(left) + "s");
      EXPECT_FALSE(IsEnabled(w, "Btn_VerifyCode"));
    }
    w.Send(DuiLib::WM_TIMER, CLoginWnd::TIMER_CODE_COUNTDOWN, 0);
    EXPECT_EQ(Text(w, "Btn_VerifyCode"), "发送验证码");
    EXPECT_TRUE(IsEnabled(w, "Btn_VerifyCode"));

    AnswerNextMessage(messages);
    ClickOn(w, "Btn_VerifyCodeLogin");  // no code typed: sent empty, refused
    Type(w, "REdt_VerifyCode", "246810");
    // With a code typed, the same button logs in and closes the window with IDOK.
    ClickOn(w, "Btn_VerifyCodeLogin");
  });
  EXPECT_EQ(result, DuiLib::IDOK);
  EXPECT_EQ(messages, std::vector<std::string>{"登录失败，验证码错误！"});
  EXPECT_FALSE(ApiAuthToken().IsEmpty());
  // The SMS login leaves the remembered choices alone.
  EXPECT_EQ(UK_IsFileExist(ConfigIniPath()), 0);
}

// A code that could not be sent says why: the network, the service's own
// words, or else that it was not sent.
TEST_F(LoginWindowTest, FailedCodeRequestLeavesTheButtonOffered) {
  std::vector<std::string> messages;
  RunLoginWindow([&](Window& w) {
    ClickOn(w, "Chk_VerifyCodeLogin");
    Type(w, "REdt_Phone", "13800000001");
    // Each fault makes the code request fail before a countdown starts, so the button keeps its
    // skin text and stays enabled.
    for (const char* fault : {"drop", "non_json"}) {
      ArmFault(fault, "api/Login/sendVerifyCode");
      AnswerNextMessage(messages);
      ClickOn(w, "Btn_VerifyCode");
      EXPECT_EQ(Text(w, "Btn_VerifyCode"), "获取验证码") << fault;
      EXPECT_TRUE(IsEnabled(w, "Btn_VerifyCode")) << fault;
    }
    // Replaces the phone text with 12. The service answers with its own words, which become the
    // third prompt.
    dynamic_cast<DuiLib::CControlUI*>(FindControl(&w, "REdt_Phone"))->SetText(u"12");
    AnswerNextMessage(messages);
    ClickOn(w, "Btn_VerifyCode");
    ClickOn(w, "Btn_Close");
  });
  EXPECT_EQ(messages,
            (std::vector<std::string>{"网络连接异常，请检查网络后重试", "验证码发送失败！", "手机号格式错误"}));
}

TEST_F(LoginWindowTest, WeChatLoginAfterTheScan) {
  HWND wechatHandle = nullptr;
  const int result = RunLoginWindow([&](Window& w) {
    WhenModal([&](Window& wechat) {
      wechatHandle = wechat.GetHWND();
      const std::string qr = CacheFolder().ToUtf8() + "QRCode.png";
      // The WeChat window first downloads the QR image into the cache. The test waits up to 3 s
      // for the file, then 100 ms more before the grab.
      EXPECT_TRUE(WaitUntil([&] { return UK_IsFileExist(CString::FromUtf8(qr)) != 0; }, 3000));
      WaitUntil([] { return false; }, 100);
      const QImage shot = Grab(&wechat);
      // The QR code is drawn in the white square: dark modules show up there.
      const QPoint centre(shot.width() / 2, shot.height() / 2);
      // Samples a 41 by 41 grid at 5-pixel steps over the 200-pixel square around the centre, 1681
      // pixels, and counts those with gray below 80. More than 50 must be dark.
      int dark = 0;
      for (int dx = -100; dx <= 100; dx += 5)
        for (int dy = -100; dy <= 100; dy += 5)
          if (qGray(shot.pixel(centre + QPoint(dx, dy))) < 80) ++dark;
      EXPECT_GT(dark, 50);
      SaveScreenshot(wechat, "login_wechat.png");
    });
    ClickOn(w, "Btn_WeChatLogin");
  });
  EXPECT_EQ(result, DuiLib::IDOK);
  EXPECT_FALSE(ApiAuthToken().IsEmpty());

  // A download that ends after its window closed reaches nothing.
  ASSERT_NE(wechatHandle, nullptr);
  // Posts its result to the closed WeChat window's handle; join waits until the thread has run to
  // its end.
  std::thread late(DownloadFileThread, wechatHandle, UM_TASK_RESULT, CString::FromUtf8(sim_.base_url() + "none.png"),
                   CacheFolder() + u"late.png");
  late.join();
}

TEST_F(LoginWindowTest, ClosedWeChatWindowLeavesTheLoginWindowOpen) {
  int wechatResults = 0;
  const int result = RunLoginWindow([&](Window& w) {
    // Two rounds: each WeChat window is closed, does not return IDOK, and leaves the login window
    // open for the next click.
    for (int i = 0; i < 2; ++i) {
      WhenModal([&](Window& wechat) {
        ++wechatResults;
        ClickOn(wechat, "Btn_Close");
      });
      ClickOn(w, "Btn_WeChatLogin");
    }
    EXPECT_TRUE(ApiAuthToken().IsEmpty());
    ClickOn(w, "Btn_Close");
  });
  EXPECT_EQ(wechatResults, 2);
  EXPECT_EQ(result, DuiLib::IDCANCEL);
}

// Accepting the newer version opens the deployment's web site, and nothing
// else: no login window follows.
TEST_F(LoginWindowTest, ANewerVersionIsFetchedFromTheDeploymentsWebSite) {
  // Records an installed version so that the startup steps offer a newer one.
  ASSERT_EQ(UK_SetUninstallDisplayVersion(u"yaochuan", u"1.0.1.3"), 1);
  const std::string opener = folder_.file("opener"), opened = folder_.file("opened");
  // The opener script writes its first argument to a temporary file and renames it, so `opened`
  // appears only when complete.
  yctest::WriteFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + opened + "\"\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  setenv("YC_OPENER", opener.c_str(), 1);
  setenv("YC_WEB_SITE", "http://127.0.0.1:18600/site/?from=client", 1);
  // This one handler accepts the version question. PendingModalHandlers of 0 below shows it was
  // used.
  WhenModal([&](Window& box) { ClickOn(box, "Btn_OK"); });
  RealStartupSteps steps;
  RunClient(steps);
  unsetenv("YC_WEB_SITE");
  unsetenv("YC_OPENER");
  EXPECT_EQ(PendingModalHandlers(), 0);
  // Polls up to 500 times at 20 ms, about 10 s, for the opener to run.
  for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(yctest::ReadFile(opened), "http://127.0.0.1:18600/site/?from=client");
}

TEST_F(LoginWindowTest, StartupAsksAboutANewerVersionThenOpensTheLoginWindow) {
  ASSERT_EQ(UK_SetUninstallDisplayVersion(u"yaochuan", u"1.0.1.3"), 1);
  yctest::WriteFile(folder_.file("cache/stale.png"), "from an earlier run");
  std::vector<std::string> question;
  // Handlers run in queue order: the first answers the version question with No, and the second
  // takes the login window.
  WhenModal([&](Window& box) {
    question = {Text(box, "Lbl_Caption"), Text(box, "REdt_Text")};
    ClickOn(box, "Btn_NO");
  });
  bool cacheGoneAtLogin = false;
  WhenModal([&](Window& login) {
    // Checked inside the login window: by then the cache file from an earlier run is gone.
    cacheGoneAtLogin = UK_IsFileExist(CacheFolder() + u"stale.png") == 0;
    ClickOn(login, "Btn_Close");
  });
  RealStartupSteps steps;
  RunClient(steps);
  EXPECT_EQ(question, (std::vector<std::string>{"曜川云手机", "发现新版本，是否前往官网下载？"}));
  EXPECT_TRUE(cacheGoneAtLogin);
  EXPECT_EQ(PendingModalHandlers(), 0);
}

}  // namespace
