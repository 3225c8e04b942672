// Every window layout builds through the kit from its skin id, and holds
// each control its window looks up, as the kind the window uses it as. The
// shared styles and fonts reach the layouts through the include chain.
#include <gtest/gtest.h>

#include <QByteArray>

#include <duilib/UIlib.h>
#include <uicore/dispatch.h>
#include <uicore/fonts.h>

#include "layout_window.h"
#include "skinpack.h"
#include "window_layouts.h"

namespace {

class SkinLayouts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    uicore::EnsureApplication();
  }
  void SetUp() override { ASSERT_EQ(Skp_Init(), 1); }
  void TearDown() override { Skp_Unit(); }

  // Builds the layout in a window of its own; the test closes it.
  skinpack::LayoutWindow* Open(const char16_t* skinId) {
    auto* window = new skinpack::LayoutWindow(skinId);
    if (!window->Create(nullptr, u"SkinLayoutWnd", DuiLib::WS_POPUP, 0)) {
      ADD_FAILURE() << window->GetBuildError().ToUtf8();
      window->ShowModal();
      return nullptr;
    }
    window->Manager().UpdateLayout();
    return window;
  }
  void Done(skinpack::LayoutWindow* window) {
    window->Close(DuiLib::IDCANCEL);
    uicore::ProcessEvents(0);
  }
};

CString Utf16(const char* text) { return CString(text); }

TEST_F(SkinLayouts, EveryLayoutBuildsWithTheControlsItsWindowLooksUp) {
  for (const auto& layout : skintest::ExpectedLayouts()) {
    SCOPED_TRACE(layout.file);
    auto* window = Open(Utf16(layout.skinId).GetString());
    ASSERT_NE(window, nullptr);
    auto& manager = window->Manager();
    EXPECT_EQ(manager.GetInitSize().cx, layout.width);
    EXPECT_EQ(manager.GetInitSize().cy, layout.height);
    EXPECT_EQ(manager.GetMinInfo().cx, layout.minWidth);
    EXPECT_EQ(manager.GetMinInfo().cy, layout.minHeight);
    EXPECT_EQ(manager.GetCaptionRect().bottom, layout.captionHeight);
    for (const auto& expected : layout.controls) {
      DuiLib::CControlUI* control = manager.FindControl(Utf16(expected.name));
      ASSERT_NE(control, nullptr) << expected.name;
      EXPECT_EQ(CString(control->GetClass()), Utf16(expected.kind) + u"UI") << expected.name;
    }
    Done(window);
  }
}

// "MessageWnd.xml" includes only the style table, which includes the fonts.
TEST_F(SkinLayouts, FontsReachALayoutThroughTheStyleTable) {
  auto* window = Open(u"XML_MESSAGE_WND");
  ASSERT_NE(window, nullptr);
  auto& manager = window->Manager();
  const uicore::FontSpec caption = manager.GetFontSpec(1016);
  EXPECT_EQ(caption.size, 16);
  EXPECT_EQ(caption.face, QStringLiteral("微软雅黑"));
  EXPECT_TRUE(manager.GetFontSpec(1136).bold);
  EXPECT_TRUE(manager.GetFontSpec(1214).underline);
  EXPECT_EQ(manager.FindControl(u"Lbl_Caption")->GetFont(), 1016);
  // Btn_Primary comes from the style table registered under "Xml".
  EXPECT_EQ(manager.FindControl(u"Btn_OK")->GetBkColor(), 0xFF0076F6u);
  EXPECT_EQ(manager.FindControl(u"Btn_OK")->GetFixedWidth(), 70);
  Done(window);
}

TEST_F(SkinLayouts, UndefinedFontFallsBackToTheDefault) {
  auto* window = Open(u"XML_MESSAGE_CENTER_WND");
  ASSERT_NE(window, nullptr);
  auto& manager = window->Manager();
  EXPECT_EQ(manager.FindControl(u"Lbl_CreateTime")->GetFont(), 1009);
  EXPECT_FALSE(manager.HasFont(1009));
  const uicore::FontSpec fallback = manager.GetFontSpec(1009);
  const uicore::FontSpec standard = manager.GetFontSpec(-1);
  EXPECT_EQ(fallback.size, standard.size);
  EXPECT_EQ(fallback.bold, standard.bold);
  Done(window);
}

// Cmb_160 is defined twice with the same value; the combo takes it.
TEST_F(SkinLayouts, StyleDefinedTwiceApplies) {
  auto* window = Open(u"XML_SELECT_PHONE_GROUP_WND");
  ASSERT_NE(window, nullptr);
  DuiLib::CControlUI* combo = window->Manager().FindControl(u"Cmb_PhoneGroup");
  EXPECT_EQ(combo->GetFixedWidth(), 160);
  EXPECT_EQ(combo->GetFixedHeight(), 28);
  Done(window);
}

TEST_F(SkinLayouts, LayoutFileNamedDirectlyBuildsToo) {
  auto* window = Open(u"MainWnd.xml");
  ASSERT_NE(window, nullptr);
  EXPECT_NE(window->Manager().FindControl(u"TV_PhoneGroupList"), nullptr);
  Done(window);
}

}  // namespace
