// The uninstaller's window offscreen: its texts, progress shown only within
// 0..100, and Esc never closing it.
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

}  // namespace
