// The viewer's window on a real X server with the real streaming SDK,
// against cloudsim's simulated phones: every side button acts on the phones
// (checked in their input log), a screenshot lands as the phone's picture,
// and pictures of the window with the quality list open are kept for people
// to look at (build/tests/skylet_on_x/).
#include <base/paths.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "cloudsim_harness.h"
#include "json_fields.h"
#include "main_form.h"
#include "phones/phone_farm.h"
#include "temp_dir.h"
#include "ui/combo.h"
#include "ui/dialogs.h"
#include "ui_loop.h"
#include "uicore/dialogs.h"
#include "uicore/testhook.h"

namespace {

using skylet::MainForm;
using skylettest::Pump;
using skylettest::RunOnUiThread;

constexpr const char* kMainPhone = "AC21010010001";
constexpr const char* kSyncPhone = "AC21010010002";

Json::Value Parse(const std::string& text) {
  Json::Value value;
  skylet::ParseJson(text, value);
  return value;
}

class SkyletOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (test.sh starts Xvfb)";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    cloudsim::ServiceSettings settings = cloudsim::testing::TestSettings();
    settings.phones = true;
    settings.phone_input_log = logDir_.file("input.log");
    sim_ = std::make_unique<cloudsim::testing::LocalCloudSim>(settings);
    ASSERT_TRUE(sim_->ok()) << sim_->error();
    api_ = std::make_unique<cloudsim::testing::ApiClient>(sim_->client());
    ASSERT_TRUE(api_->Login());
    setenv("YC_SERVICE_URL", sim_->base_url().c_str(), 1);

    Json::Value args = PhoneArgs(1001);
    args["token"] = sim_->access_token();
    args["auth"] = api_->api_auth();
    args["client"] = "PC";
    args["sync"].append(PhoneArgs(1002));
    args_ = args.toStyledString();
    yctest::WriteFile(logDir_.path() / "config.ini", "[config]\npicture_quality=1\n");
  }
  void TearDown() override { unsetenv("YC_SERVICE_URL"); }

  Json::Value PhoneArgs(int id) {
    const Json::Value info = api_->Get("api/Index/infoPhone?id=" + std::to_string(id)).json["data"]["response"]["resultInfo"];
    Json::Value phone;
    phone["padCode"] = info["padCode"];
    phone["sessionId"] = info["sessionId"];
    phone["userId"] = info["userId"];
    phone["controlIp"] = info["controlList"][0]["controlInfoList"][0]["controlIp"];
    phone["controlPort"] = info["controlList"][0]["controlInfoList"][0]["controlPort"];
    // A cloudsim that streams no phones: the phones of this test stream them.
    if (phone["controlPort"].asInt() == 0) {
      if (!farm_) farm_ = std::make_unique<simphones::PhoneFarm>(logDir_.file("input.log"));
      phone["controlPort"] = farm_->AddPhone(
          {phone["padCode"].asString(), std::to_string(phone["userId"].asInt64()), phone["sessionId"].asString()});
    }
    return phone;
  }

  // The input log lines of one phone of the given kind, oldest first.
  std::vector<Json::Value> Logged(const std::string& phone, const std::string& kind) {
    std::vector<Json::Value> out;
    std::ifstream in(logDir_.file("input.log"));
    for (std::string line; std::getline(in, line);) {
      Json::Value entry = Parse(line);
      if (entry["phone"] == phone && entry["kind"] == kind) out.push_back(entry);
    }
    return out;
  }

  bool WaitForLogged(const std::string& phone, const std::string& kind, size_t count) {
    return uicore::testhook::WaitUntil([&] { return Logged(phone, kind).size() >= count; }, 30000);
  }

  // The phone's screen as the relay hands it out.
  QImage PhoneScreen(const std::string& phone) {
    const std::string shot = R"({"act":"command/pad/screenshot","auth_ver":3,"params":"{\"padCodes\":[\")" + phone +
                             R"(\"]}"})";
    const std::string task = api_->Post("api/Vcore/vCore", shot).json["data"]["data"][0]["taskId"].asString();
    const std::string info =
        R"({"act":"command/pad/screenshot-info","auth_ver":3,"params":"{\"taskIds\":[\")" + task + R"(\"]}"})";
    const std::string url = api_->Post("api/Vcore/vCore", info).json["data"]["data"][0]["url"].asString();
    const std::string body = api_->Get(url.substr(sim_->base_url().size())).body;
    return QImage::fromData(reinterpret_cast<const uchar*>(body.data()), int(body.size()), "PNG");
  }

  // Saves what the X server shows, for people to look at.
  static void SaveScreen(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(YC_TEST_SHOTS_DIR);
    std::filesystem::create_directories(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString((folder / name).string()));
  }

  yctest::TempDir logDir_;
  yctest::TempDir shots_;
  std::unique_ptr<cloudsim::testing::LocalCloudSim> sim_;
  std::unique_ptr<simphones::PhoneFarm> farm_;
  std::unique_ptr<cloudsim::testing::ApiClient> api_;
  std::string args_;
};

// Share of pixels whose colour differs by more than a little.
double DifferentShare(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 1.0;
  long different = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 48)
        ++different;
    }
  return double(different) / (a.width() * a.height());
}

// True once the newest window (an open pop-up) is on the screen.
bool NewestWindowExposed() {
  const std::vector<uicore::Window*> all = uicore::Window::All();
  QWidget* host = all.empty() ? nullptr : all.back()->Host();
  return host && host->windowHandle() && host->windowHandle()->isExposed();
}

TEST_F(SkyletOnX, EveryButtonActsOnThePhones) {
  RunOnUiThread([this] {
    SWRuntime::getInstance()->init(1, yc::ApplicationDir().c_str());
    const std::string settings = logDir_.file("config.ini");
    auto* form = new MainForm(args_, {settings, settings});
    ASSERT_TRUE(form->Create(nullptr, skylet::MainFormClassName, ui::kStyleOverlappedWithoutMaximizeBox, 0, true,
                             ui::UiRect{}));
    form->ShowWindow(true, true);
    ASSERT_TRUE(WaitForLogged(kMainPhone, "login", 1));
    ASSERT_TRUE(WaitForLogged(kSyncPhone, "login", 1));
    auto press = [&](const wchar_t* name) {
      ui::Control* button = form->FindControl(name);
      ASSERT_TRUE(button);
      uicore::testhook::Click(button);
      Pump(20);
    };

    // Keys reach both phones.
    const std::pair<const wchar_t*, int> keys[] = {
        {L"Btn_VolumeUp", 115}, {L"Btn_VolumeDown", 114}, {L"Btn_Back", 158}, {L"Btn_Home", 172}, {L"Btn_Menu", 139}};
    for (const auto& [name, code] : keys) press(name);
    for (const char* phone : {kMainPhone, kSyncPhone}) {
      ASSERT_TRUE(WaitForLogged(phone, "key", 5)) << phone;
      std::vector<int> codes;
      for (const auto& entry : Logged(phone, "key")) {
        EXPECT_EQ(entry["action"], 3);
        codes.push_back(entry["code"].asInt());
      }
      EXPECT_EQ(codes, (std::vector<int>{115, 114, 158, 172, 139})) << phone;
    }

    // The X11 clipboard's text, as UTF-8.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("云手机"));
    press(L"Btn_ClipBoard");
    for (const char* phone : {kMainPhone, kSyncPhone}) {
      ASSERT_TRUE(WaitForLogged(phone, "clipboard", 1)) << phone;
      EXPECT_EQ(Logged(phone, "clipboard")[0]["length"], 9);
      EXPECT_EQ(Logged(phone, "clipboard")[0]["text"], "云手机");
    }

    // "极速" switches the main phone to the smallest level.
    auto* combo = dynamic_cast<ui::Combo*>(form->FindControl(L"Combo_Quality"));
    ASSERT_TRUE(combo);
    const size_t levels = Logged(kMainPhone, "level").size();
    combo->SelectItem(4);
    ASSERT_TRUE(WaitForLogged(kMainPhone, "level", levels + 1));
    EXPECT_EQ(Logged(kMainPhone, "level").back()["width"], 288);

    // Screenshots into a chosen folder; the main phone's is its screen.
    uicore::ScriptChooserAnswer(QString::fromStdString(shots_.path().string()));
    press(L"Btn_ScreenFolder");
    uicore::ScriptMessageBoxAnswer(ui::kIdCancel);  // "关闭": the folder is not opened
    const size_t boxes = uicore::ShownMessageBoxTexts().size();
    press(L"Btn_ScreenShot");
    // Taken on a thread of their own: over when the result is shown.
    ASSERT_TRUE(uicore::testhook::WaitUntil([&] { return uicore::ShownMessageBoxTexts().size() > boxes; }, 30000));
    const QImage reference = PhoneScreen(kMainPhone);
    QImage saved;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shots_.path())) {
      ++files;
      if (entry.path().filename().string().find(kMainPhone) != std::string::npos)
        saved.load(QString::fromStdString(entry.path().string()), "PNG");
    }
    EXPECT_EQ(files, 2u);
    ASSERT_FALSE(saved.isNull());
    EXPECT_LT(DifferentShare(saved.convertToFormat(QImage::Format_RGB32), reference.convertToFormat(QImage::Format_RGB32)),
              0.05);

    // The window in portrait and landscape with the quality list open, shot
    // once the list is on the screen; the window manager turns the window.
    auto shootQualityList = [&](const std::string& name) {
      ASSERT_TRUE(combo->ShowDropList());
      EXPECT_TRUE(uicore::testhook::WaitUntil(NewestWindowExposed, 20000)) << name;
      SaveScreen(name);
      combo->CloseDropList();
    };
    shootQualityList("portrait_quality_list.png");
    press(L"Btn_ScreenDir");
    EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return form->GetWindowRect().GetWidth() == 914; }, 20000))
        << form->GetWindowRect().GetWidth();
    shootQualityList("landscape_quality_list.png");

    // Restart asks first; OK reboots both phones.
    uicore::ScriptMessageBoxAnswer(ui::kIdCancel);
    press(L"Btn_Restart");
    uicore::ScriptMessageBoxAnswer(ui::kIdOk);
    uicore::ScriptMessageBoxAnswer(ui::kIdOk);
    const size_t told = uicore::ShownMessageBoxTexts().size() + 2;
    press(L"Btn_Restart");
    // Rebooted on a thread of their own: over when the result is shown.
    ASSERT_TRUE(uicore::testhook::WaitUntil([&] { return uicore::ShownMessageBoxTexts().size() == told; }, 30000));
    const Json::Value state = sim_->admin().State();
    EXPECT_EQ(state["relay_events"].size(), 2u);
    EXPECT_EQ(state["relay_events"][0], std::string("reboot ") + kMainPhone);
    EXPECT_EQ(state["relay_events"][1], std::string("reboot ") + kSyncPhone);

    auto alive = form->GetWeakFlag();
    form->Close(ui::kIdCancel);
    uicore::testhook::WaitUntil([&] { return alive.expired(); }, 2000);
    uicore::ClearScriptedAnswers();
    SWRuntime::getInstance()->deinit();
  });
}

}  // namespace
