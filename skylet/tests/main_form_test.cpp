// The viewer's window over a recording SDK: what it asks the SDK for, what
// it shows, and how it reacts to the SDK's notifications and the mouse.
#include "main_form.h"
#include "main_form_fixture.h"
#include "main_thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QColor>
#include <QPushButton>
#include <QImage>
#include <thread>

#include "open_file_limit.h"
#include "recording_sdk.h"
#include "temp_dir.h"
#include "ui/combo.h"
#include "ui_loop.h"
#include "uicore/dialogs.h"
#include "uicore/testhook.h"
#include "ui/dialogs.h"
#include "viewer_args.h"

namespace {

using skylet::MainForm;
using skylettest::Pump;
using skylettest::RunOnUiThread;

const char* kFourPhones =
    R"({"auth":"A","client":"PC","controlIp":"10.0.0.1","controlPort":7001,"padCode":"AC0","sessionId":"S0",)"
    R"("sync":[{"controlIp":"10.0.0.2","controlPort":7002,"padCode":"AC1","sessionId":"S1","userId":11},)"
    R"({"controlIp":"10.0.0.3","controlPort":70000,"padCode":"AC2","sessionId":"S2","userId":12},)"
    R"({"controlIp":"10.0.0.4","controlPort":7004,"sessionId":"S3","userId":"13"}],"token":"T","userId":123})";

// Tests that need nothing beyond the fixture. WriteQuality writes config.ini into dir_, the folder
// that Open hands the window as its settings file.
class MainFormTest : public skylettest::MainFormFixture {
 protected:
  // Replaces the whole file, so any earlier picture_quality line is gone. Case values that are not
  // digits are written as they are.
  void WriteQuality(const std::string& value) {
    yctest::WriteFile(dir_.path() / "config.ini", "[config]\r\npicture_quality=" + value + "\r\n");
  }
};

// The main source is handed to the player, which starts it. Each phone in step starts its own
// source. Both kinds get the same level table.
TEST_F(MainFormTest, StartsTheMainPhoneAndThreeInStep) {
  // A stored 1 sets the main source to level 1, while every phone in step is expected at level 4
  // whatever is stored.
  WriteQuality("1");
  RunOnUiThread([this] {
    MainForm* form = Open(kFourPhones);
    // The same four-level table is expected on every source. Its figures are compared as text
    // only.
    const std::string levels =
        "setVideoLevels 4 [2 720 1280 20 15 4096 80 1 1 100 50] [2 576 1024 20 15 2048 80 2 2 100 50]"
        " [2 432 768 20 15 1024 80 3 3 100 50] [2 288 512 10 10 512 40 4 4 100 50]";
    // The order matters: the main source is fully configured before the player takes it, sets its
    // display and listener, and starts.
    std::vector<std::string> expected = {
        "source#1 new",
        "source#1 setLoginParams 10.0.0.1 7001 123 S0 AC0 0",
        "source#1 setPlayParams '' -1 0 0 0 0 0 0 -1 -1 3 1 0",
        "source#1 " + levels,
        "source#1 setVideoLevel 1",
        "source#1 setBusinessType 1",
        "player setDataSource #1",
        "player setDisplay view",
        "player setOnVideoSizeChangedListener set",
        "player start",
    };
    // One login string per entry of "sync", in the order they appear in kFourPhones.
    struct Sync {
      const char* login;
    } syncs[] = {{"10.0.0.2 7002 11 S1 AC1 0"}, {"10.0.0.3 0 12 S2 AC2 0"}, {"10.0.0.4 7004 0 S3  0"}};
    // Source ids follow creation order. #1 is the main phone, so the phones in step are #2, #3 and
    // #4.
    unsigned id = 2;
    for (const auto& s : syncs) {
      const std::string src = "source#" + std::to_string(id++) + " ";
      expected.push_back(src + "new");
      expected.push_back(src + "setLoginParams " + s.login);
      // Unlike the main source's setPlayParams, this one has 0 where the main source has 3. Phones
      // in step also get setBufferSize and start themselves.
      expected.push_back(src + "setPlayParams '' -1 0 0 0 0 0 0 -1 -1 0 1 0");
      expected.push_back(src + levels);
      expected.push_back(src + "setVideoLevel 4");
      expected.push_back(src + "setBusinessType 1");
      expected.push_back(src + "setBufferSize 524288");
      expected.push_back(src + "start");
    }
    // rfind at position 0 tests for the "display" prefix. Calls to the display are left out, so
    // only sources and the player are compared.
    std::vector<std::string> calls;
    for (const auto& c : recsdk::Calls())
      if (c.rfind("display", 0) != 0) calls.push_back(c);
    EXPECT_EQ(calls, expected);

    EXPECT_EQ(form->GetWindowTitle(), L"云手机: AC0");
    auto* caption = dynamic_cast<ui::Label*>(form->FindControl(L"Lbl_Caption"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->GetText(), L"云手机: AC0");
    // The entry without a padCode keeps its place as an empty string, so all three phones in step
    // stay listed in order.
    EXPECT_EQ(form->SyncPadCodes(), (std::list<std::string>{"AC1", "AC2", ""}));
    // Only the main phone's source talks to the window.
    EXPECT_EQ(recsdk::ListenerOf(1), static_cast<SWDataSourceListener*>(form));
    EXPECT_NE(recsdk::ListenerOf(2), static_cast<SWDataSourceListener*>(form));
    // The recording SDK logs an "assert" call for each control the window fails to find in its
    // layout.
    EXPECT_TRUE(recsdk::CallsStartingWith("assert").empty()) << "the layout lacks a control";
    CloseAndWait(form);
  });
}

// Cases: no file gives level 4, and 9 is outside the five combo items, so the level is -1 and the
// combo shows nothing.
TEST_F(MainFormTest, QualityComesFromTheSettingsFile) {
  struct Case {
    const char* stored;  // nullptr: no file
    int level;
    const wchar_t* shown;
  } cases[] = {{"1", 1, L"高清"}, {"0", 0, L"自动"}, {nullptr, 4, L"极速"}, {"9", -1, L""}};
  for (const auto& c : cases) {
    recsdk::Reset();
    // Removed first so a file from the previous case can't leak into a case that stores nothing.
    std::filesystem::remove(dir_.path() / "config.ini");
    if (c.stored) WriteQuality(c.stored);
    // Captures by reference because c lives in the loop. RunOnUiThread must finish before the next
    // iteration.
    RunOnUiThread([&] {
      MainForm* form = Open(R"({"padCode":"AC0"})");
      EXPECT_EQ(recsdk::CallsStartingWith("source#1 setVideoLevel "),
                std::vector<std::string>{"source#1 setVideoLevel " + std::to_string(c.level)})
          << (c.stored ? c.stored : "none");
      auto* combo = dynamic_cast<ui::Combo*>(form->FindControl(L"Combo_Quality"));
      ASSERT_TRUE(combo);
      // Five items means indices 0 to 4. That is why 9 selects nothing.
      EXPECT_EQ(combo->GetCount(), 5);
      EXPECT_EQ(combo->GetText(), c.shown);
      CloseAndWait(form);
    });
  }
}

// The delay text is right-aligned to four characters before "ms". The colour and network icon
// switch between 50 ms, which still counts as fast, and 51 ms.
TEST_F(MainFormTest, PlayInfoShowsTheDelay) {
  RunOnUiThread([this] {
    MainForm* form = Open(R"({"padCode":"AC0"})");
    auto* delay = dynamic_cast<ui::Label*>(form->FindControl(L"Lbl_PlayInfo"));
    auto* network = dynamic_cast<ui::Label*>(form->FindControl(L"Lbl_PlayInfo2"));
    ASSERT_TRUE(delay && network);
    struct Case {
      const char* json;
      const wchar_t* text;
      QColor colour;
      const char* image;
    } cases[] = {
        {R"({"delayTime":7})", L"   7ms", QColor(0xff00bb96u), "1-wifi快.png"},
        {R"({"delayTime":50})", L"  50ms", QColor(0xff00bb96u), "1-wifi快.png"},
        {R"({"delayTime":51})", L"  51ms", QColor(0xffc63535u), "1-wifi慢.png"},
    };
    for (const auto& c : cases) {
      // As the SDK delivers it: on its own thread, shown by the UI thread.
      std::thread([&] { recsdk::ListenerOf(1)->onPlayInfo(c.json); }).join();
      Pump();
      EXPECT_EQ(delay->GetText(), c.text);
      EXPECT_EQ(delay->Color(uicore::ColorSlot::Text), c.colour);
      EXPECT_TRUE(network->Image(uicore::ImageSlot::Normal).endsWith(QString::fromUtf8(c.image)))
          << network->Image(uicore::ImageSlot::Normal).toStdString();
    }
    // Not JSON: nothing changes.
    recsdk::ListenerOf(1)->onPlayInfo("delay 9");
    Pump();
    EXPECT_EQ(delay->GetText(), L"  51ms");
    CloseAndWait(form);
  });
}

// Each connection event adds a line to label_conn_msg. A kick-off asks whether to reconnect, and
// OK stops everything and starts again.
TEST_F(MainFormTest, ConnectionStateAndReconnect) {
  RunOnUiThread([this] {
    MainForm* form = Open(kFourPhones);
    auto* state = dynamic_cast<ui::Label*>(form->FindControl(L"Lbl_CanControl2"));
    auto* messages = dynamic_cast<ui::Label*>(form->FindControl(L"label_conn_msg"));
    ASSERT_TRUE(state && messages);
    // onConnected and onReconnecting(2) each append one line. The state label turns controllable
    // on connect.
    std::thread([] {
      recsdk::ListenerOf(1)->onConnected();
      recsdk::ListenerOf(1)->onReconnecting(2);
    }).join();
    Pump();
    EXPECT_EQ(state->GetText(), L"可控制");
    EXPECT_EQ(messages->GetText(), L"已连接\n第2次重连\n");

    // The phone is taken away; the user asks to reconnect.
    recsdk::Reset();
    uicore::ScriptMessageBoxAnswer(ui::kIdOk);
    // Called straight on the UI thread with a code and a text. Both appear in the appended "已断开"
    // line.
    form->onDisconnected(1003, "kicked");
    Pump();
    EXPECT_EQ(state->GetText(), L"不可控");
    EXPECT_EQ(messages->GetText(), L"已连接\n第2次重连\n已断开:1003, kicked\n");
    ASSERT_EQ(uicore::ShownMessageBoxTexts().size(), 1u);
    EXPECT_EQ(uicore::ShownMessageBoxTexts()[0], QString::fromUtf8("已被其他客户端踢下线，是否重连？"));
    // The player stops first, then the phones in step in creation order, before anything is
    // started again.
    std::vector<std::string> stops = {"player stop", "source#2 stop", "source#3 stop", "source#4 stop"};
    auto calls = recsdk::Calls();
    for (size_t i = 0; i < stops.size(); ++i) {
      ASSERT_GT(calls.size(), i);
      EXPECT_EQ(calls[i], stops[i]);
    }
    // Exactly one player start after the reset means the scripted OK started a new session.
    EXPECT_EQ(recsdk::CallsStartingWith("player start").size(), 1u) << "reconnected";
    // The phones in step are listed once, not once per session.
    EXPECT_EQ(form->SyncPadCodes(), (std::list<std::string>{"AC1", "AC2", ""}));
    CloseAndWait(form);
  });
}

// The state icons are the window's own images, found again after a box
// (whose skin folder is another) has been shown: a reconnect keeps them.
TEST_F(MainFormTest, StateIconsStayAfterAReconnectQuestion) {
  RunOnUiThread([this] {
    MainForm* form = Open(R"({"padCode":"AC0"})");
    auto* phone = dynamic_cast<ui::Label*>(form->FindControl(L"Lbl_CanControl"));
    auto* network = dynamic_cast<ui::Label*>(form->FindControl(L"Lbl_PlayInfo2"));
    ASSERT_TRUE(phone && network);
    const auto showState = [](unsigned source) {
      std::thread([source] {
        recsdk::ListenerOf(source)->onConnected();
        recsdk::ListenerOf(source)->onPlayInfo(R"({"delayTime":20})");
      }).join();
      Pump();
    };
    // Checks that the image path ends in the window's own "/Skylet/" folder rather than the folder
    // the box's skin loaded from.
    const auto inWindowsFolder = [](const QString& image, const char* name) {
      return image.endsWith(QString::fromUtf8("/Skylet/") + QString::fromUtf8(name));
    };
    showState(1);
    EXPECT_TRUE(inWindowsFolder(phone->Image(uicore::ImageSlot::Normal), "1-控制.png"));
    // The skinned box of the question, answered "确定": a new session.
    uicore::testhook::WhenModal([](uicore::Window& box) { uicore::testhook::PressKey(&box, uicore::kVkReturn); });
    std::thread([] { recsdk::ListenerOf(1)->onDisconnected(SW_DISCONNECT_LOST); }).join();
    Pump();
    ASSERT_EQ(uicore::testhook::PendingModalHandlers(), 0);
    // One start for the first session and one for the reconnect.
    ASSERT_EQ(recsdk::CallsStartingWith("player start").size(), 2u);
    showState(2);
    EXPECT_TRUE(inWindowsFolder(phone->Image(uicore::ImageSlot::Normal), "1-控制.png"))
        << phone->Image(uicore::ImageSlot::Normal).toStdString();
    EXPECT_TRUE(network->IsVisible());
    EXPECT_TRUE(inWindowsFolder(network->Image(uicore::ImageSlot::Normal), "1-wifi快.png"))
        << network->Image(uicore::ImageSlot::Normal).toStdString();
    CloseAndWait(form);
  });
}

// The window waits until every phone in step has reported, counts each failed phone once, then
// writes and shows one summary.
TEST_F(MainFormTest, SaysHowManyPhonesInStepCouldNotBeJoined) {
  RunOnUiThread([this] {
    MainForm* form = Open(kFourPhones);
    auto* messages = dynamic_cast<ui::Label*>(form->FindControl(L"label_conn_msg"));
    auto* state = dynamic_cast<ui::Label*>(form->FindControl(L"Lbl_CanControl2"));
    ASSERT_TRUE(messages && state);
    const std::wstring stateBefore = state->GetText();
    std::thread([] {
      recsdk::ListenerOf(2)->onConnected();
      // AC1 joined before it was lost, so it is not counted as failing to join.
      recsdk::ListenerOf(2)->onDisconnected(1004);  // joined, lost later: not counted
      recsdk::ListenerOf(3)->onDisconnected(1001);
      // A repeated failure of the same source still counts once.
      recsdk::ListenerOf(3)->onDisconnected(1001);  // one phone counts once
    }).join();
    Pump();
    // Source #4 has not reported yet, so nothing is said so far.
    EXPECT_EQ(messages->GetText(), L"") << "said before every phone was heard from";
    EXPECT_TRUE(uicore::ShownMessageBoxTexts().empty());
    uicore::ScriptMessageBoxAnswer(ui::kIdOk);
    // The last phone refuses. Sources #3 and #4 make the count of 2.
    std::thread([] { recsdk::ListenerOf(4)->onDisconnected(1002, "login refused"); }).join();
    Pump();
    EXPECT_EQ(messages->GetText(), L"2台同步手机未能连接\n");
    ASSERT_EQ(uicore::ShownMessageBoxTexts().size(), 1u);
    EXPECT_EQ(uicore::ShownMessageBoxTexts()[0], QString::fromUtf8("2台同步手机未能连接"));
    // The phones in step never reach the main phone's handlers.
    EXPECT_EQ(state->GetText(), stateBefore);
    CloseAndWait(form);
  });
}

// A phone in step that stops taking input leaves the step: it gets no more
// input, and the user is told which phones left, in one more box for those
// let go while a box is open. A phone lost otherwise stays.
TEST_F(MainFormTest, PhonesInStepThatStopTakingInputLeaveTheStep) {
  RunOnUiThread([this] {
    MainForm* form = Open(kFourPhones);
    std::thread([] {
      // All three phones in step join. Source #4 is then lost, but a lost phone stays in step.
      for (unsigned id : {2u, 3u, 4u}) recsdk::ListenerOf(id)->onConnected();
      recsdk::ListenerOf(4)->onDisconnected(SW_DISCONNECT_LOST);
    }).join();
    uicore::testhook::WhenModal([](uicore::Window& box) {
      if (const char* screens = std::getenv("YC_SCREENS_DIR"))
        uicore::testhook::Grab(&box).save(QString(screens) + "/skylet_let_go_box.png");
      std::thread([] { recsdk::ListenerOf(2)->onDisconnected(SW_DISCONNECT_NOT_DRAINING); }).join();
      Pump();
      uicore::testhook::PressKey(&box, uicore::kVkReturn);
    });
    uicore::testhook::WhenModal([](uicore::Window& box) { uicore::testhook::PressKey(&box, uicore::kVkReturn); });
    std::thread([] { recsdk::ListenerOf(3)->onDisconnected(SW_DISCONNECT_NOT_DRAINING); }).join();
    EXPECT_TRUE(uicore::testhook::WaitUntil([] { return uicore::testhook::PendingModalHandlers() == 0; }, 5000));
    Pump();
    EXPECT_EQ(uicore::ShownMessageBoxTexts(),
              (std::vector<QString>{QString::fromUtf8("同步手机 AC2 不再接收操作，已退出同步控制。"),
                                    QString::fromUtf8("同步手机 AC1 不再接收操作，已退出同步控制。")}));
    // Each phone that left the step is stopped exactly once.
    EXPECT_EQ(recsdk::CallsStartingWith("source#2 stop").size(), 1u);
    EXPECT_EQ(recsdk::CallsStartingWith("source#3 stop").size(), 1u);

    recsdk::Reset();
    // Home now reaches only the main source and source #4.
    uicore::testhook::Click(form->FindControl(L"Btn_Home"));
    Pump();
    EXPECT_EQ(recsdk::CallsStartingWith("source#"),
              (std::vector<std::string>{"source#1 key 3 172", "source#4 key 3 172"}));
    // Reboots and screenshots still reach them.
    EXPECT_EQ(form->SyncPadCodes(), (std::list<std::string>{"AC1", "AC2", ""}));
    CloseAndWait(form);
  });
}

// With few descriptors left, the phones in step beyond what is left after
// the viewer's own reserve are not started, and are told as not joined once
// the started ones are heard from.
TEST_F(MainFormTest, PhonesInStepBeyondTheDescriptorsLeftAreNotStarted) {
  // Lowers the descriptor limit just while the window opens, so at most one phone in step fits.
  RunOnUiThread([this] {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Room for one socket beyond the reserve over what is open now.
    const size_t open = size_t(saved.rlim_cur) - skylet::kReservedDescriptors - skylet::DescriptorsForPhonesInStep();
    rlimit low = saved;
    low.rlim_cur = open + skylet::kReservedDescriptors + 1;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    MainForm* form = Open(kFourPhones);
    // Restored straight after opening, so later steps and tests run with the full limit.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    std::vector<unsigned> started;
    for (unsigned id = 2; id <= 4; ++id)
      if (!recsdk::CallsStartingWith("source#" + std::to_string(id) + " start").empty()) started.push_back(id);
    // At most one is allowed, since the margin left room for a single socket.
    ASSERT_LE(started.size(), 1u);
    EXPECT_EQ(form->SyncPadCodes(), (std::list<std::string>{"AC1", "AC2", ""}));
    uicore::ScriptMessageBoxAnswer(ui::kIdOk);
    std::thread([&] {
      for (unsigned id : started) recsdk::ListenerOf(id)->onConnected();
    }).join();
    Pump();
    ASSERT_EQ(uicore::ShownMessageBoxTexts().size(), 1u);
    // Phones that were never started are counted as not joined, once the started ones have
    // reported.
    EXPECT_EQ(uicore::ShownMessageBoxTexts()[0],
              QString::fromUtf8((std::to_string(3 - started.size()) + "台同步手机未能连接").c_str()));
    CloseAndWait(form);
  });
}

// A lost network is said as such, not as being displaced, nor as a video
// the player cannot decode (no decoder, or a stream it cannot read), nor as
// a phone that stopped taking input; the delay of the ended connection is no
// longer shown.
TEST_F(MainFormTest, ALostConnectionIsToldFromBeingDisplacedAndFromAnUndecodableVideo) {
  struct Case {
    int reason;
    const char* question;
  };
  // A lost connection and a failed connect share one question. The other three reasons each have
  // their own text.
  for (const Case& c : {Case{SW_DISCONNECT_LOST, "网络连接已断开，是否重连？"},
                        Case{SW_DISCONNECT_CONNECT_FAILED, "网络连接已断开，是否重连？"},
                        Case{SW_DISCONNECT_KICKED, "已被其他客户端踢下线，是否重连？"},
                        Case{SW_DISCONNECT_UNDECODABLE, "手机画面无法解码，是否重连？"},
                        Case{SW_DISCONNECT_NOT_DRAINING, "云手机不再接收操作，是否重连？"}}) {
    SCOPED_TRACE(c.reason);
    recsdk::Reset();
    // Clears leftover scripted answers, because each case answers one box.
    uicore::ClearScriptedAnswers();
    RunOnUiThread([this, &c] {
      MainForm* form = Open(R"({"padCode":"AC0"})");
      auto* delay = dynamic_cast<ui::Label*>(form->FindControl(L"Lbl_PlayInfo"));
      ASSERT_TRUE(delay);
      // Shows a delay first, so the test can check that the disconnect clears it.
      std::thread([] { recsdk::ListenerOf(1)->onPlayInfo(R"({"delayTime":35,"fps":30})"); }).join();
      Pump();
      ASSERT_FALSE(delay->GetText().empty());
      uicore::ScriptMessageBoxAnswer(ui::kIdOk);
      std::thread([&c] { recsdk::ListenerOf(1)->onDisconnected(c.reason); }).join();
      Pump();
      ASSERT_EQ(uicore::ShownMessageBoxTexts().size(), 1u);
      EXPECT_EQ(uicore::ShownMessageBoxTexts()[0], QString::fromUtf8(c.question));
      EXPECT_EQ(delay->GetText(), L"");
      // The scripted OK starts a second session.
      EXPECT_EQ(recsdk::CallsStartingWith("player start").size(), 2u) << "OK starts again";
      CloseAndWait(form);
    });
  }
}

// A hand-over the viewer cannot play opens no window and connects to
// nothing: a box of its own says why; a playable one shows no box.
TEST_F(MainFormTest, RefusedHandOverIsToldAndOpensNoWindow) {
  // TellRefusedHandOver returns true only when it showed a box. A refused hand-over reaches no SDK
  // call.
  RunOnUiThread([] {
    const std::string playable = R"({"controlIp":"10.0.0.1","controlPort":7001,"padCode":"AC0","sessionId":"S"})";
    // Cases: text cut off mid-JSON, text too long, JSON that carries a code, and a playable
    // hand-over.
    struct Case {
      skylet::HandOver handOver;
      std::wstring said;  // empty: played
    } cases[] = {
        {{R"({"padCode":"AC0","controlIp":"10.0)", skylet::HandOver::Ending::kCut}, skylet::HandOverUnreadableText()},
        {{"", skylet::HandOver::Ending::kTooLong}, skylet::HandOverTooLargeText()},
        {{R"({"code":1,"padCode":"AC0"})"}, skylet::HandOverUnreadableText()},
        {{playable}, L""},
    };
    for (const auto& c : cases) {
      uicore::ClearScriptedAnswers();
      recsdk::Reset();
      QString boxClass;
      if (!c.said.empty())
        uicore::testhook::WhenModal([&](uicore::Window& box) {
          boxClass = box.ClassName();
          uicore::testhook::PressKey(&box, uicore::kVkReturn);
        });
      EXPECT_EQ(skylet::TellRefusedHandOver(c.handOver), !c.said.empty()) << c.handOver.text;
      if (c.said.empty()) {
        EXPECT_TRUE(uicore::ShownMessageBoxTexts().empty());
        continue;
      }
      ASSERT_EQ(uicore::ShownMessageBoxTexts().size(), 1u);
      EXPECT_EQ(uicore::ShownMessageBoxTexts()[0], QString::fromStdWString(c.said));
      EXPECT_EQ(boxClass, "MsgBox");
      EXPECT_TRUE(recsdk::Calls().empty());
    }
    EXPECT_EQ(uicore::testhook::PendingModalHandlers(), 0);
  });
}

TEST_F(MainFormTest, CancelOnDisconnectClosesAndQuits) {
  RunOnUiThread([this] {
    MainForm* form = Open(R"({"padCode":"AC0"})");
    // The weak flag expires when the form deletes itself after closing.
    auto alive = form->GetWeakFlag();
    uicore::ScriptMessageBoxAnswer(ui::kIdCancel);
    form->onDisconnected(1001);
    uicore::testhook::WaitUntil([&] { return alive.expired(); }, 2000);
    EXPECT_TRUE(alive.expired());
    // Cancel must not restart: one start, plus the one stop made on the way out.
    EXPECT_EQ(recsdk::CallsStartingWith("player start").size(), 1u);
    EXPECT_EQ(recsdk::CallsStartingWith("player stop").size(), 1u);
  });
}

// The second report arrives while the question is open. It must add no second box, and OK starts
// exactly one new session.
TEST_F(MainFormTest, ASecondDisconnectWhileAskingIsIgnored) {
  RunOnUiThread([this] {
    MainForm* form = Open(R"({"padCode":"AC0"})");
    // While the question is open the main source reports once more, then
    // the user answers OK.
    uicore::testhook::WhenModal([&](uicore::Window& box) {
      form->onDisconnected(1004);
      Pump();
      uicore::testhook::Click(uicore::testhook::FindControl(&box, "btn_yes"));
    });
    form->onDisconnected(1003);
    Pump(200);
    EXPECT_EQ(uicore::ShownMessageBoxTexts().size(), 1u);
    EXPECT_EQ(recsdk::CallsStartingWith("player start").size(), 2u);
    CloseAndWait(form);
  });
}

// The disconnect is queued from another thread, then the session is stopped before Pump runs it. A
// notification from a stopped session shows no box.
TEST_F(MainFormTest, NotificationsOfAStoppedSessionAreDropped) {
  RunOnUiThread([this] {
    MainForm* form = Open(R"({"padCode":"AC0"})");
    SWDataSourceListener* listener = recsdk::ListenerOf(1);
    std::thread([listener] { listener->onDisconnected(1003); }).join();
    form->StopPlay();
    Pump();
    EXPECT_TRUE(uicore::ShownMessageBoxTexts().empty());
    CloseAndWait(form);
  });
}

// Rect fields are left, top, right, bottom. 446 by 734 at centre (323,467) becomes 914 by 516.
// (-134+780)/2 = 323 and (209+725)/2 = 467, so the centre stays put.
TEST_F(MainFormTest, TurningThePhoneTurnsTheWindowAroundItsCentre) {
  RunOnUiThread([this] {
    MainForm* form = Open(R"({"padCode":"AC0"})");
    form->SetPos({100, 100, 546, 834}, false, 0);
    Pump();
    std::thread([form] { form->onScreenRotation(1); }).join();
    Pump();
    EXPECT_EQ(form->GetWindowRect(), (ui::UiRect{-134, 209, 780, 725}));
    auto* view = form->FindControl(L"video_view");
    ASSERT_TRUE(view);
    Pump(100);
    ui::UiRect pos = view->GetPos();
    EXPECT_GT(pos.GetWidth(), pos.GetHeight()) << "the picture lies on its side";
    // The view's width stays a multiple of 4, matching the frame size asked of the display.
    EXPECT_EQ(pos.GetWidth() % 4, 0);
    // Called on the UI thread. Any even value turns the window back to its upright rect.
    form->onScreenRotation(2);  // even: upright again
    Pump(100);
    EXPECT_EQ(form->GetWindowRect(), (ui::UiRect{100, 100, 546, 834}));
    CloseAndWait(form);
  });
}

// A click at the view's centre becomes a press and then a release. Each is sent to the display and
// to every source, scaled to that source's level size.
TEST_F(MainFormTest, ClicksBecomeTouchesOnEveryPhone) {
  RunOnUiThread([this] {
    MainForm* form = Open(R"({"padCode":"AC0","sync":[{"padCode":"AC1"},{"padCode":"AC2"}]})");
    auto* view = dynamic_cast<ui::DuiVideoView*>(form->FindControl(L"video_view"));
    ASSERT_TRUE(view);
    // The source is 720 by 1280, so the centre is 360,640. Level 2 at 288 by 512 scales it to
    // 144,256.
    recsdk::SetSourceSize(*view, 720, 1280);
    recsdk::SetLevelResult(2, 288, 512);
    // Source #3's level can't be read, so it gets -1,-1 instead of a guessed position.
    recsdk::SetLevelResult(3, 0, 0, -1);  // cannot tell its level
    Pump(100);
    recsdk::Reset();
    uicore::testhook::Click(view);  // at the centre
    Pump();
    // The first group carries the press position. In the second group every target gets -1,-1.
    EXPECT_EQ(recsdk::Calls(), (std::vector<std::string>{
                                   "display touch 0 1 360,640",
                                   "source#1 touch 0 1 360,640",
                                   "source#2 touch 0 1 144,256",
                                   "source#3 touch 0 1 -1,-1",
                                   "display touch 1 1 -1,-1",
                                   "source#1 touch 1 1 -1,-1",
                                   "source#2 touch 1 1 -1,-1",
                                   "source#3 touch 1 1 -1,-1",
                               }));
    CloseAndWait(form);
  });
}

// Built without Open so the checks run before Pump lets the shown window paint.
TEST_F(MainFormTest, FramesAreAskedAtTheViewsSizeBeforeTheFirstPaintAndDrawnIntoTheWindow) {
  RunOnUiThread([this] {
    const std::string settings = dir_.file("config.ini");
    auto* form = new MainForm(R"({"padCode":"AC0"})", {settings, settings});
    form->StartPlayBeforeWindow();
    ASSERT_TRUE(form->Create(nullptr, skylet::MainFormClassName, ui::kStyleOverlappedWithoutMaximizeBox, 0, true,
                             ui::UiRect{}));
    form->ShowWindow(true, true);
    // Not painted yet: no event of the shown window has run.
    auto* view = dynamic_cast<ui::DuiVideoView*>(form->FindControl(L"video_view"));
    ASSERT_TRUE(view);
    // The player started before the window decodes into the window's view.
    EXPECT_EQ(recsdk::PlayerDisplay(), static_cast<VideoDisplayWinBase*>(view));
    auto formats = recsdk::CallsStartingWith("display setDstFormat");
    ASSERT_FALSE(formats.empty());
    const ui::UiRect pos = view->GetPos();
    // The asked size is the view's size rounded down to multiples of 4. A width of 446 asks for
    // 444.
    EXPECT_EQ(formats.back(), "display setDstFormat -1 " + std::to_string(pos.GetWidth() / 4 * 4) + " " +
                                  std::to_string(pos.GetHeight() / 4 * 4) + " 0");
    Pump(100);
    EXPECT_EQ(view->GetPos(), pos) << "the picture was fitted when the window was built";
    // PutFrame takes the colour as 0xAARRGGBB, so this frame is red 0x30, green 0x50, blue 0xA0.
    recsdk::PutFrame(*view, 0xFF3050A0u);  // B=0xA0 G=0x50 R=0x30
    Pump();
    QImage shot = uicore::testhook::Grab(form);
    const QPoint middle((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
    EXPECT_EQ(QColor(shot.pixel(middle)), QColor(0x30, 0x50, 0xA0));
    // Centred on the view's own size, with the view's colour around it.
    const int fw = pos.GetWidth() / 4 * 4, fh = pos.GetHeight() / 4 * 4;
    // The frame is centred in the view. With a view 446 wide and a frame 444 wide, it starts one
    // pixel in.
    const QPoint corner(pos.left + (pos.GetWidth() - fw) / 2, pos.top + (pos.GetHeight() - fh) / 2);
    EXPECT_EQ(QColor(shot.pixel(corner)), QColor(0x30, 0x50, 0xA0));
    EXPECT_EQ(QColor(shot.pixel(corner + QPoint(fw - 1, fh - 1))), QColor(0x30, 0x50, 0xA0));
    // A margin exists only when the view's size isn't a multiple of 4. The pixel just left of the
    // frame then shows the view's background colour.
    if (corner.x() > pos.left) {
      EXPECT_EQ(QColor(shot.pixel(corner - QPoint(1, 0))), QColor(0x20, 0x23, 0x27));
    }
    CloseAndWait(form);
  });
}

}  // namespace
