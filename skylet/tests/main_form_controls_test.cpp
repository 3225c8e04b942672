// The side bar and the quality combo of the viewer's window over a
// recording SDK, and its relay commands against cloudsim.
#include <base/paths.h>
#include <base/shell_folders.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>
#include <map>

#include "cloudsim_harness.h"
#include "main_form_fixture.h"
#include "recording_sdk.h"
#include "temp_dir.h"
#include "ui/combo.h"
#include "ui/dialogs.h"
#include "ui_loop.h"
#include "uicore/busy_cursor.h"
#include "uicore/dialogs.h"
#include "uicore/testhook.h"

namespace {

using skylet::MainForm;
using skylettest::Pump;
using skylettest::RunOnUiThread;

constexpr const char* kThreePhones = R"({"padCode":"AC0","sync":[{"padCode":"AC1"},{"padCode":"AC2"}]})";

class MainFormControlsTest : public skylettest::MainFormFixture {
 protected:
  void TearDown() override {
    MainFormFixture::TearDown();
    unsetenv("YC_SERVICE_URL");
  }

  static void Press(MainForm* form, const wchar_t* button) {
    ui::Control* control = form->FindControl(button);
    ASSERT_TRUE(control) << QString::fromWCharArray(button).toStdString();
    uicore::testhook::Click(control);
    Pump(20);
  }

  // The recorded calls that carry input: keys, clipboard texts, levels.
  static std::vector<std::string> InputCalls() {
    std::vector<std::string> out;
    for (const auto& c : recsdk::Calls())
      if (c.find(" key ") != std::string::npos || c.find(" copy ") != std::string::npos ||
          c.find(" setVideoLevel ") != std::string::npos)
        out.push_back(c);
    return out;
  }

  std::string StoredQuality() {
    const std::string text = yctest::ReadFile(dir_.path() / "config.ini");
    const size_t at = text.find("picture_quality=");
    return at == std::string::npos ? std::string() : text.substr(at + 16, text.find_first_of("\r\n", at) - at - 16);
  }
};

TEST_F(MainFormControlsTest, KeysGoToTheMainPhoneThenToThePhonesInStep) {
  RunOnUiThread([this] {
    MainForm* form = Open(kThreePhones);
    struct Case {
      const wchar_t* button;
      int code;
    } cases[] = {{L"Btn_VolumeUp", 115}, {L"Btn_VolumeDown", 114}, {L"Btn_Back", 158}, {L"Btn_Home", 172},
                 {L"Btn_Menu", 139}};
    for (const Case& c : cases) {
      recsdk::Reset();
      Press(form, c.button);
      const std::string key = " key 3 " + std::to_string(c.code);
      EXPECT_EQ(InputCalls(), (std::vector<std::string>{"source#1" + key, "source#2" + key, "source#3" + key}))
          << c.code;
    }
    // Without a session the keys go nowhere.
    form->StopPlay();
    recsdk::Reset();
    Press(form, L"Btn_Home");
    EXPECT_TRUE(InputCalls().empty());
    CloseAndWait(form);
  });
}

TEST_F(MainFormControlsTest, ClipboardTextReachesEveryPhoneAsUtf8) {
  RunOnUiThread([this] {
    MainForm* form = Open(kThreePhones);
    struct Case {
      const char* text;
      size_t bytes;
    } cases[] = {{"abc", 3}, {"云手机", 9}};
    for (const Case& c : cases) {
      QGuiApplication::clipboard()->setText(QString::fromUtf8(c.text));
      recsdk::Reset();
      Press(form, L"Btn_ClipBoard");
      const std::string copy = std::string(" copy ") + c.text;
      EXPECT_EQ(InputCalls(), (std::vector<std::string>{"source#1" + copy, "source#2" + copy, "source#3" + copy}));
      EXPECT_EQ(std::string(c.text).size(), c.bytes);
    }
    // No text on the clipboard: nothing is sent.
    QGuiApplication::clipboard()->clear();
    recsdk::Reset();
    Press(form, L"Btn_ClipBoard");
    EXPECT_TRUE(InputCalls().empty());
    CloseAndWait(form);
  });
}

TEST_F(MainFormControlsTest, QualityChoiceChangesTheMainPhoneAndIsStored) {
  yctest::WriteFile(dir_.path() / "config.ini", "[config]\r\npicture_quality=1\r\n");
  RunOnUiThread([this] {
    MainForm* form = Open(kThreePhones);
    auto* combo = dynamic_cast<ui::Combo*>(form->FindControl(L"Combo_Quality"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->GetText(), L"高清");
    recsdk::Reset();
    combo->SelectItem(4);  // "极速", as a choice from the list reports it
    Pump();
    // The phones in step keep their level.
    EXPECT_EQ(InputCalls(), std::vector<std::string>{"source#1 setVideoLevel 4"});
    EXPECT_EQ(StoredQuality(), "4");
    // Kept where the viewer keeps its settings, never where it was started.
    EXPECT_TRUE(std::filesystem::is_empty(cwd_.path()));

    // While not playing the combo changes, the stream and the file do not.
    form->StopPlay();
    recsdk::Reset();
    combo->SelectItem(2);
    Pump();
    EXPECT_EQ(combo->GetText(), L"普清");
    EXPECT_TRUE(InputCalls().empty());
    EXPECT_EQ(StoredQuality(), "4");
    CloseAndWait(form);
  });
}

TEST_F(MainFormControlsTest, StoredQualityOutOfRangeSelectsNothing) {
  yctest::WriteFile(dir_.path() / "config.ini", "[config]\r\npicture_quality=9\r\n");
  RunOnUiThread([this] {
    MainForm* form = Open(R"({"padCode":"AC0"})");
    auto* combo = dynamic_cast<ui::Combo*>(form->FindControl(L"Combo_Quality"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(recsdk::CallsStartingWith("source#1 setVideoLevel "),
              std::vector<std::string>{"source#1 setVideoLevel -1"});
    CloseAndWait(form);
  });
}

TEST_F(MainFormControlsTest, ScreenDirectionTurnsTheWindowAndBack) {
  RunOnUiThread([this] {
    MainForm* form = Open(R"({"padCode":"AC0"})");
    const ui::UiRect upright = form->GetWindowRect();
    Press(form, L"Btn_ScreenDir");
    Pump(50);
    EXPECT_EQ(form->GetWindowRect().GetWidth(), 914);
    EXPECT_EQ(form->GetWindowRect().GetHeight(), 516);
    Press(form, L"Btn_ScreenDir");
    Pump(50);
    EXPECT_EQ(form->GetWindowRect(), upright);
    CloseAndWait(form);
  });
}

// Every button of the side bar, a picture without words, names what it does
// when the pointer rests on it.
TEST_F(MainFormControlsTest, SideBarButtonsSayWhatTheyDo) {
  RunOnUiThread([this] {
    MainForm* form = Open(R"({"padCode":"AC0"})");
    const std::pair<const wchar_t*, const char*> buttons[] = {
        {L"Btn_VolumeUp", "音量+"},  {L"Btn_VolumeDown", "音量-"},     {L"Btn_ScreenDir", "横竖屏切换"},
        {L"Btn_ClipBoard", "剪贴板"}, {L"Btn_ScreenShot", "截图"},      {L"Btn_ScreenFolder", "截图目录"},
        {L"Btn_Restart", "重启"},     {L"Btn_Back", "返回"},            {L"Btn_Home", "首页"},
        {L"Btn_Menu", "切换"}};
    for (const auto& [name, tip] : buttons) {
      ui::Control* button = form->FindControl(name);
      ASSERT_TRUE(button);
      EXPECT_EQ(button->toolTip().toStdString(), tip);
    }
    CloseAndWait(form);
  });
}

// The relay commands against cloudsim, for the demo account's phones.
class MainFormRelayTest : public MainFormControlsTest {
 protected:
  void SetUp() override {
    MainFormControlsTest::SetUp();
    ASSERT_TRUE(sim_.ok()) << sim_.error();
    auto api = sim_.client();
    ASSERT_TRUE(api.Login());
    setenv("YC_SERVICE_URL", sim_.base_url().c_str(), 1);
    Json::Value args;
    args["padCode"] = "AC21010010001";
    args["token"] = sim_.access_token();
    args["auth"] = api.api_auth();
    args["client"] = "PC";
    args["sync"][0]["padCode"] = "AC21010010002";
    args_ = args.toStyledString();
  }
  std::vector<std::string> RelayEvents() {
    std::vector<std::string> out;
    const Json::Value state = sim_.admin().State();
    for (const auto& e : state["relay_events"]) out.push_back(e.asString());
    return out;
  }

  // Screenshots run on a thread of their own: done when their box is shown.
  static void ShootAndWait(MainForm* form) {
    const size_t boxes = uicore::ShownMessageBoxTexts().size() + 1;
    Press(form, L"Btn_ScreenShot");
    EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return uicore::ShownMessageBoxTexts().size() == boxes; }, 10000));
  }
  // The next relay request with this act is held `ms` before it is served.
  void HoldRelay(const char* act, int ms) {
    Json::Value hold;
    hold["kind"] = "delay";
    hold["act"] = act;
    hold["ms"] = ms;
    hold["count"] = 1;
    ASSERT_TRUE(sim_.admin().ArmFault(hold));
  }
  // The main phone's picture is held `ms` by its server before it comes.
  void HoldMainPicture(int ms) {
    Json::Value hold;
    hold["kind"] = "delay";
    hold["path"] = "files/shots/AC21010010001";
    hold["ms"] = ms;
    hold["count"] = 1;
    ASSERT_TRUE(sim_.admin().ArmFault(hold));
  }
  static std::wstring ProgressText(MainForm* form) {
    auto* label = dynamic_cast<ui::Label*>(form->FindControl(L"Lbl_ShotProgress"));
    return label && label->IsVisible() ? label->GetText() : std::wstring();
  }
  size_t RelayRequestsLogged() {
    const Json::Value log = sim_.admin().Log();
    return std::count_if(log.begin(), log.end(),
                         [](const Json::Value& entry) { return entry["path"].asString() == "/api/Vcore/vCore"; });
  }
  size_t FilesInShots() {
    return std::distance(std::filesystem::directory_iterator(shots_.path()), std::filesystem::directory_iterator());
  }

  cloudsim::testing::LocalCloudSim sim_;
  std::string args_;
  yctest::TempDir shots_;
};

// The reboots run on a thread of their own under the busy cursor while the
// window answers; one box says how they went.
TEST_F(MainFormRelayTest, RestartAsksFirstAndRebootsEveryPhoneOnOk) {
  RunOnUiThread([this] {
    MainForm* form = Open(args_);
    uicore::ScriptMessageBoxAnswer(ui::kIdCancel);
    Press(form, L"Btn_Restart");
    EXPECT_TRUE(RelayEvents().empty());

    // The service holds the first reboot: the window goes on answering, and
    // a second press starts nothing.
    HoldRelay("distribute/device/reboot", 1500);
    for (int i = 0; i < 3; ++i) uicore::ScriptMessageBoxAnswer(ui::kIdOk);
    Press(form, L"Btn_Restart");
    EXPECT_TRUE(uicore::BusyCursor::Shown());
    Press(form, L"Btn_Restart");
    EXPECT_TRUE(RelayEvents().empty());
    EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return uicore::ShownMessageBoxTexts().size() == 4; }, 10000));
    EXPECT_FALSE(uicore::BusyCursor::Shown());
    EXPECT_EQ(RelayEvents(), (std::vector<std::string>{"reboot AC21010010001", "reboot AC21010010002"}));
    const QString asked = QString::fromUtf8("远程手机即将重启，是否确定？");
    EXPECT_EQ(uicore::ShownMessageBoxTexts(),
              (std::vector<QString>{asked, asked, QString::fromUtf8("上一次重启尚未完成，请稍候。"),
                                    QString::fromUtf8("已发送重启指令，远程手机正在重启。")}));

    // One of the two refused, then both: the box says so.
    const struct {
      int refusals;
      const char* told;
    } cases[] = {{1, "重启部分完成：已发送 1 台（共 2 台），其余重启失败，请稍后重试。"},
                 {2, "重启失败，请稍后重试。"}};
    for (const auto& c : cases) {
      Json::Value refuse;
      refuse["kind"] = "non_json";
      refuse["act"] = "distribute/device/reboot";
      refuse["count"] = c.refusals;
      ASSERT_TRUE(sim_.admin().ArmFault(refuse));
      uicore::ScriptMessageBoxAnswer(ui::kIdOk);
      uicore::ScriptMessageBoxAnswer(ui::kIdOk);
      const size_t shown = uicore::ShownMessageBoxTexts().size();
      Press(form, L"Btn_Restart");
      ASSERT_TRUE(
          uicore::testhook::WaitUntil([&] { return uicore::ShownMessageBoxTexts().size() == shown + 2; }, 10000));
      EXPECT_EQ(uicore::ShownMessageBoxTexts().back(), QString::fromUtf8(c.told));
    }
    CloseAndWait(form);
  });
}

// The boxes are the skin's, in Chinese: Enter presses "确定", Esc, "取消" and
// the close button refuse.
TEST_F(MainFormRelayTest, RestartBoxIsSkinnedAndAnsweredByKeysAndButtons) {
  RunOnUiThread([this] {
    MainForm* form = Open(args_);
    const struct {
      const char* answer;  // a key or the name of the button clicked
      bool reboots;
    } cases[] = {{"Esc", false}, {"btn_no", false}, {"closebtn", false}, {"Enter", true}, {"btn_yes", true}};
    for (const auto& c : cases) {
      const size_t before = RelayEvents().size();
      std::map<QString, QString> texts;
      uicore::testhook::WhenModal([&](uicore::Window& box) {
        texts["class"] = box.ClassName();
        texts["window"] = box.Title();
        for (const char* name : {"title", "content", "btn_yes", "btn_no"})
          texts[name] = uicore::testhook::ReadText(uicore::testhook::FindControl(&box, name));
        if (const char* screens = std::getenv("YC_SCREENS_DIR"))
          uicore::testhook::Grab(&box).save(QString(screens) + "/skylet_message_box.png");
        const std::string answer = c.answer;
        if (answer == "Esc" || answer == "Enter")
          uicore::testhook::PressKey(&box, answer == "Esc" ? uicore::kVkEscape : uicore::kVkReturn);
        else
          uicore::testhook::Click(uicore::testhook::FindControl(&box, c.answer));
      });
      // The reboots' result, once their thread is done.
      if (c.reboots)
        uicore::testhook::WhenModal([](uicore::Window& box) { uicore::testhook::PressKey(&box, uicore::kVkReturn); });
      Press(form, L"Btn_Restart");
      if (c.reboots) {
        EXPECT_TRUE(uicore::testhook::WaitUntil([] { return uicore::testhook::PendingModalHandlers() == 0; }, 10000));
      }
      EXPECT_EQ(RelayEvents().size() > before, c.reboots) << c.answer;
      EXPECT_EQ(texts["class"], "MsgBox");
      EXPECT_EQ(texts["window"], QString::fromUtf8("远程手机重启"));
      EXPECT_EQ(texts["title"], QString::fromUtf8("远程手机重启"));
      EXPECT_EQ(texts["content"], QString::fromUtf8("远程手机即将重启，是否确定？"));
      EXPECT_EQ(texts["btn_yes"], QString::fromUtf8("确定"));
      EXPECT_EQ(texts["btn_no"], QString::fromUtf8("取消"));
    }
    EXPECT_EQ(uicore::testhook::PendingModalHandlers(), 0);

    // A notice has "确定" alone.
    bool cancelShown = true;
    uicore::testhook::WhenModal([&](uicore::Window& box) {
      cancelShown = uicore::testhook::FindControl(&box, "btn_no")->IsVisibleFlag();
      uicore::testhook::PressKey(&box, uicore::kVkReturn);
    });
    ShootAndWait(form);
    EXPECT_FALSE(cancelShown);
    CloseAndWait(form);
  });
}

// Screenshots go to the pictures folder until another is chosen; the box
// names the folder and the picture, and "打开目录" opens the folder.
TEST_F(MainFormRelayTest, ScreenshotsLandInTheChosenFolder) {
  const std::string pictures = yc::HomeDir() + "Pictures/";
  std::filesystem::create_directories(pictures);
  yctest::TempDir opener;
  const std::string opened = opener.file("opened");
  yctest::WriteFile(opener.file("open"), "#!/bin/sh\nprintf '%s' \"$1\" > " + opened + ".part && mv " + opened +
                                             ".part " + opened + "\n");
  std::filesystem::permissions(opener.file("open"), std::filesystem::perms::owner_all);
  setenv("YC_OPENER", opener.file("open").c_str(), 1);
  RunOnUiThread([&] {
    MainForm* form = Open(args_);
    EXPECT_EQ(form->ScreenshotDir(), pictures);
    uicore::ScriptChooserAnswer(QString::fromStdString(shots_.path().string()));
    Press(form, L"Btn_ScreenFolder");
    EXPECT_EQ(form->ScreenshotDir(), shots_.path().string());
    uicore::ScriptChooserAnswer(std::nullopt);  // cancelled: the folder stays
    Press(form, L"Btn_ScreenFolder");
    EXPECT_EQ(form->ScreenshotDir(), shots_.path().string());
    EXPECT_EQ(uicore::ShownChooserStartFolders(),
              (std::vector<QString>{QString::fromStdString(pictures), QString::fromStdString(shots_.path().string())}));

    // The main phone's picture server is slow: the window goes on answering
    // and counts the phones, and a second click starts nothing.
    HoldMainPicture(1500);
    uicore::ScriptMessageBoxAnswer(ui::kIdOk);
    uicore::ScriptMessageBoxAnswer(ui::kIdCancel);
    Press(form, L"Btn_ScreenShot");
    EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return ProgressText(form) == L"正在截图\n1\n/2"; }, 1000));
    Press(form, L"Btn_ScreenShot");
    ASSERT_EQ(uicore::ShownMessageBoxTexts().size(), 1u);
    EXPECT_EQ(uicore::ShownMessageBoxTexts()[0], QString::fromUtf8("上一次截图尚未完成，请稍候。"));
    EXPECT_EQ(FilesInShots(), 0u);
    EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return uicore::ShownMessageBoxTexts().size() == 2; }, 10000));
    EXPECT_EQ(ProgressText(form), L"");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(shots_.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].substr(17), "_AC21010010001.png");
    EXPECT_EQ(names[1].substr(17), "_AC21010010002.png");
    ASSERT_EQ(uicore::ShownMessageBoxTexts().size(), 2u);
    EXPECT_EQ(uicore::ShownMessageBoxTexts()[1],
              QString::fromStdString("截图已完成，2 张截图保存在：\n" + shots_.path().string() + "\n" + names[0] + " 等"));
    EXPECT_FALSE(std::filesystem::exists(opened)) << "closed without opening the folder";

    // One of the two refused: the user is told how many pictures were saved,
    // where and under which name, and opens the folder.
    std::filesystem::remove_all(shots_.path());
    std::filesystem::create_directory(shots_.path());
    Json::Value once;
    once["kind"] = "non_json";
    once["act"] = "command/pad/screenshot";
    once["count"] = 1;
    ASSERT_TRUE(sim_.admin().ArmFault(once));
    std::map<QString, QString> buttons;
    uicore::testhook::WhenModal([&](uicore::Window& box) {
      for (const char* name : {"btn_yes", "btn_no"})
        buttons[name] = uicore::testhook::ReadText(uicore::testhook::FindControl(&box, name));
      if (const char* screens = std::getenv("YC_SCREENS_DIR"))
        uicore::testhook::Grab(&box).save(QString(screens) + "/skylet_screenshot_box.png");
      uicore::testhook::PressKey(&box, uicore::kVkReturn);
    });
    ShootAndWait(form);
    ASSERT_EQ(FilesInShots(), 1u);
    const std::string saved = std::filesystem::directory_iterator(shots_.path())->path().filename().string();
    ASSERT_EQ(uicore::ShownMessageBoxTexts().size(), 3u);
    EXPECT_EQ(uicore::ShownMessageBoxTexts()[2],
              QString::fromStdString("截图部分完成：已保存 1 张（共 2 台），其余截图失败，请稍后重试。保存在：\n" +
                                     shots_.path().string() + "\n" + saved));
    EXPECT_EQ(buttons["btn_yes"], QString::fromUtf8("打开目录"));
    EXPECT_EQ(buttons["btn_no"], QString::fromUtf8("关闭"));
    EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return std::filesystem::exists(opened); }, 10000));
    EXPECT_EQ(yctest::ReadFile(opened), shots_.path().string());

    // Every phone refused: the user is told so, and no file appears.
    std::filesystem::remove_all(shots_.path());
    std::filesystem::create_directory(shots_.path());
    Json::Value fault;
    fault["kind"] = "non_json";
    fault["act"] = "command/pad/screenshot";
    ASSERT_TRUE(sim_.admin().ArmFault(fault));
    uicore::ScriptMessageBoxAnswer(ui::kIdOk);
    ShootAndWait(form);
    EXPECT_TRUE(std::filesystem::is_empty(shots_.path()));
    ASSERT_EQ(uicore::ShownMessageBoxTexts().size(), 4u);
    EXPECT_EQ(uicore::ShownMessageBoxTexts()[3], QString::fromUtf8("截图失败，请稍后重试。"));
    CloseAndWait(form);
  });
  unsetenv("YC_OPENER");
}

// Closed while a picture server holds a download: the window goes at once,
// the download is given up without a file, and no box is shown.
TEST_F(MainFormRelayTest, ClosingDuringScreenshotsEndsTheRunAtOnce) {
  RunOnUiThread([this] {
    MainForm* form = Open(args_);
    uicore::ScriptChooserAnswer(QString::fromStdString(shots_.path().string()));
    Press(form, L"Btn_ScreenFolder");
    HoldMainPicture(3000);
    Press(form, L"Btn_ScreenShot");
    // Both relay requests of the main phone answered: its download is next.
    EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return RelayRequestsLogged() == 2; }, 3000));
    Pump(200);
    EXPECT_EQ(ProgressText(form), L"正在截图\n1\n/2");
    CloseAndWait(form);
    EXPECT_TRUE(uicore::ShownMessageBoxTexts().empty());
    EXPECT_EQ(FilesInShots(), 0u);
  });
}

}  // namespace
