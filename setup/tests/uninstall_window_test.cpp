// The uninstaller's window offscreen: its texts, progress shown only within
// 0..100, and Esc never closing it; what it says of programs still running
// and of what it left.
#include <gtest/gtest.h>

#include <QByteArray>

#include <duilib/UIlib.h>
#include <uicore/dispatch.h>
#include <uicore/testhook.h>

#include "main_wnd.h"
#include "setup_skin.h"
#include "temp_dir.h"
#include "uninstall_worker.h"

namespace {

namespace hook = uicore::testhook;

DuiLib::CControlUI* Control(uicore::Window& window, const char16_t* name) {
  auto* w = dynamic_cast<DuiLib::WindowImplBase*>(&window);
  return w ? w->GetPaintManager().FindControl(name) : nullptr;
}

class UninstallWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    uicore::EnsureApplication();
  }
  void SetUp() override {
    skin_ = yctest::ReadFile(getenv("YC_UNINSTALL_SKIN"));
    ycsetup::RegisterSkin("Uninstall", reinterpret_cast<const unsigned char*>(skin_.data()), skin_.size());
    ASSERT_TRUE(ycsetup::LoadSkin("Uninstall"));
  }
  void TearDown() override { DuiLib::CPaintManagerUI::Term(); }
  std::string skin_;
};

TEST_F(UninstallWindow, UninstallerShowsOnlyProgressWithinRange) {
  auto* wnd = new CMainWnd;
  ASSERT_NE(wnd->Create(nullptr, u"MianWnd", 0x10CF0000, 0x100), nullptr);
  uicore::Window* w = hook::FindWindow("MainWnd");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(DuiLib::GetWindowText(w->GetHWND()), CString(u"卸载曜川云手机"));
  EXPECT_FALSE(Control(*w, u"ChkDelLocalData")->IsVisible());
  for (auto [sent, shown] : {std::pair{30, u"30%"}, std::pair{-1, u"30%"}, std::pair{101, u"30%"}, std::pair{100, u"100%"}}) {
    DuiLib::SendMessage(w->GetHWND(), WM_UNINSTALL_PROGRESS, static_cast<WPARAM>(sent), 0);
    EXPECT_EQ(Control(*w, u"LblProg")->GetText(), CString(shown));
  }
  hook::PressKey(w, DuiLib::VK_ESCAPE);
  EXPECT_EQ(hook::FindWindow("MainWnd"), w);
  DuiLib::SendMessage(w->GetHWND(), DuiLib::WM_CLOSE, 0, 0);
}

// Each running program is named with the user it runs as, five at most.
TEST(UninstallTexts, RunningProgramsAreNamedWithTheirUsers) {
  std::vector<ycsetup::RunningProgram> running = {{1, 0, "Nimbrel", "root"}, {2, 1000, "Skylet/Skylet", "alice"}};
  const CString two = RunningProgramsQuestion(running);
  EXPECT_NE(two.str().find(u"\nNimbrel（用户 root）\nSkylet/Skylet（用户 alice）\n"), std::u16string::npos) << two.ToUtf8();
  running.resize(7, {3, 1001, "Nimbrel", "bob"});
  EXPECT_NE(RunningProgramsQuestion(running).str().find(u"\n等 7 个程序\n"), std::u16string::npos);
}

// Anything left, a launcher included, is listed as unfinished; a kept folder
// named outside the install is reported without making the uninstall so.
TEST(UninstallTexts, WhatWasLeftIsListed) {
  UninstallOutcome outcome;
  outcome.verdict = UninstallVerdict::kRemoved;
  outcome.outside = {"/"};
  EXPECT_TRUE(outcome.complete());
  EXPECT_EQ(OutcomeText(outcome), CString(u"以下目录不在安装目录内，未删除：\n/"));
  outcome.remains = {"/root/Desktop/曜川云手机.desktop"};
  EXPECT_FALSE(outcome.complete());
  EXPECT_EQ(OutcomeText(outcome).str().rfind(u"卸载未完成，以下文件未能删除，请手动删除：\n/root/Desktop/曜川云手机.desktop\n以下目录", 0), 0u);
}

}  // namespace
