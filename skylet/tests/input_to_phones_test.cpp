// The viewer's window with the real streaming SDK against simulated phones
// in step that stop reading: input never holds the window, the phones still
// reading get all of it, and the others leave the step with a word to the
// user.
#include <base/paths.h>
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <chrono>
#include <map>
#include <mutex>

#include "main_form.h"
#include "phones/phone_farm.h"
#include "ui/dialogs.h"
#include "ui_loop.h"
#include "uicore/dialogs.h"
#include "uicore/testhook.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using skylet::MainForm;
using skylettest::RunOnUiThread;

constexpr const char* kMain = "AC31010010001";
constexpr const char* kReading = "AC31010010002";
constexpr const char* kStalled[] = {"AC31010010003", "AC31010010004"};

class InputToPhones : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (test.sh starts Xvfb)";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Counted as the phones log them: their logs hold every clipboard text.
    farm_.SetInputObserver([this](const std::string& code, const std::string& line) {
      for (const char* what : {"\"kind\":\"login\"", "\"name\":\"HOME\"", "\"name\":\"BACK\""}) {
        if (line.find(what) == std::string::npos) continue;
        std::lock_guard<std::mutex> hold(lock_);
        ++logged_[code + what];
      }
    });
    Json::Value args = Phone(kMain);
    for (const char* code : {kReading, kStalled[0], kStalled[1]}) args["sync"].append(Phone(code));
    args_ = args.toStyledString();
    uicore::ClearScriptedAnswers();
  }
  void TearDown() override { uicore::ClearScriptedAnswers(); }

  Json::Value Phone(const std::string& code) {
    Json::Value phone;
    phone["padCode"] = code;
    phone["userId"] = 3100;
    phone["sessionId"] = "s-" + code;
    phone["controlIp"] = "127.0.0.1";
    phone["controlPort"] = farm_.AddPhone({code, "3100", "s-" + code});
    return phone;
  }

  size_t Logged(const std::string& code, const char* what) {
    std::lock_guard<std::mutex> hold(lock_);
    return logged_[code + what];
  }

  // Clicks a control and keeps the longest time a click held the UI thread.
  void Click(ui::Control* control) {
    ASSERT_TRUE(control);
    const auto before = Clock::now();
    uicore::testhook::Click(control);
    slowest_ = std::max(slowest_, Clock::now() - before);
  }

  std::mutex lock_;
  std::map<std::string, size_t> logged_;
  std::string args_;
  Clock::duration slowest_{};
  // Last: its phones, which call the observer, stop before what it counts in goes.
  simphones::PhoneFarm farm_;
};

TEST_F(InputToPhones, PhonesInStepThatStopReadingNeverHoldTheWindow) {
  RunOnUiThread([this] {
    SWRuntime::getInstance()->init(1, yc::ApplicationDir().c_str());
    auto* form = new MainForm(args_);
    ASSERT_TRUE(form->Create(nullptr, skylet::MainFormClassName, ui::kStyleOverlappedWithoutMaximizeBox, 0, true,
                             ui::UiRect{}));
    form->ShowWindow(true, true);
    for (const char* code : {kMain, kReading, kStalled[0], kStalled[1]}) {
      ASSERT_TRUE(uicore::testhook::WaitUntil([&] { return Logged(code, "\"kind\":\"login\"") == 1; }, 8000))
          << code;
    }

    // Two phones in step stop reading: a call that sent on the UI thread
    // would now wait on their full sockets, for seconds each.
    for (const char* code : kStalled) ASSERT_TRUE(farm_.SetReading(code, false));
    QGuiApplication::clipboard()->setText(QString(1 << 20, QChar('x')));
    for (int i = 0; i < 2; ++i) uicore::ScriptMessageBoxAnswer(ui::kIdOk);
    auto told = [&](const char* code) {
      for (const QString& text : uicore::ShownMessageBoxTexts())
        if (text.contains(code) && text.contains(QString::fromUtf8("不再接收操作，已退出同步控制"))) return true;
      return false;
    };
    // Rounds of a clipboard text, a tap and a key for every phone, each once
    // the reading phone has the last, as a user goes on.
    size_t homes = 0;
    const auto deadline = Clock::now() + 30s;
    while (!(told(kStalled[0]) && told(kStalled[1])) && Clock::now() < deadline) {
      Click(form->FindControl(L"Btn_ClipBoard"));
      Click(form->FindControl(L"video_view"));
      Click(form->FindControl(L"Btn_Home"));
      ++homes;
      uicore::testhook::WaitUntil([&] { return Logged(kReading, "\"name\":\"HOME\"") == homes; }, 8000);
    }
    EXPECT_TRUE(told(kStalled[0]));
    EXPECT_TRUE(told(kStalled[1]));
    EXPECT_LE(uicore::ShownMessageBoxTexts().size(), 2u);
    EXPECT_LT(slowest_, 1s);

    // The phones still reading got every key, and take more.
    Click(form->FindControl(L"Btn_Back"));
    for (const char* code : {kMain, kReading}) {
      EXPECT_TRUE(uicore::testhook::WaitUntil(
          [&] { return Logged(code, "\"name\":\"HOME\"") == homes && Logged(code, "\"name\":\"BACK\"") == 1; }, 8000))
          << code << ": " << Logged(code, "\"name\":\"HOME\"") << " of " << homes;
    }

    auto alive = form->GetWeakFlag();
    form->Close(ui::kIdCancel);
    uicore::testhook::WaitUntil([&] { return alive.expired(); }, 2000);
    for (const char* code : kStalled) farm_.SetReading(code, true);
    SWRuntime::getInstance()->deinit();
  });
}

}  // namespace
