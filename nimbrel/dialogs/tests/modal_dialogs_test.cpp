// The message and input dialogs: their texts and buttons by mode, and the
// result of every way of closing them.
#include <gtest/gtest.h>

#include <QByteArray>

#include <functional>
#include <vector>

#include <duilib/UIlib.h>
#include <uicore/dispatch.h>
#include <uicore/testhook.h>

#include "modal_dialogs.h"
#include "skinpack.h"

namespace {

namespace hook = uicore::testhook;

// Runs on Qt's offscreen platform and loads the skin for each test, since without it no dialog can
// be built.
class ModalDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    uicore::EnsureApplication();
  }
  void SetUp() override { ASSERT_EQ(Skp_Init(), 1); }
  void TearDown() override {
    // Drops handlers still registered, so none can answer a later test's dialog.
    hook::ClearModalHandlers();
    Skp_Unit();
  }
};

// Finds a named control through a dialog's paint manager; null when the window is not a DuiLib
// dialog or lacks the control.
DuiLib::CControlUI* Control(uicore::Window& window, const char16_t* name) {
  auto* dialog = dynamic_cast<DuiLib::WindowImplBase*>(&window);
  return dialog ? dialog->GetPaintManager().FindControl(name) : nullptr;
}

// A missing control fails the test here rather than crashing in the click.
void ClickOn(uicore::Window& window, const char16_t* name) {
  auto* control = Control(window, name);
  ASSERT_NE(control, nullptr);
  hook::Click(control);
}

// What a message box showed when it opened.
struct Seen {
  CString caption, text, ok, no, title;
  bool noVisible = false;
};

// Answers the next message box with `answer` after noting what it shows.
void AnswerMessageBox(Seen& seen, std::function<void(uicore::Window&)> answer) {
  // `seen` is captured by reference; it stays valid because the Show call blocks until the box
  // closes.
  hook::WhenModal([&seen, answer](uicore::Window& window) {
    seen.caption = Control(window, u"Lbl_Caption")->GetText();
    seen.text = Control(window, u"REdt_Text")->GetText();
    seen.ok = Control(window, u"Btn_OK")->GetText();
    seen.no = Control(window, u"Btn_NO")->GetText();
    // Everything is read before `answer` runs, since answering closes the box.
    seen.noVisible = Control(window, u"Btn_NO")->IsVisible();
    seen.title = DuiLib::GetWindowText(window.GetHWND());
    answer(window);
  });
}

TEST_F(ModalDialogs, OneButtonBoxSaysOkAndReturnsOne) {
  Seen seen;
  AnswerMessageBox(seen, [](uicore::Window& w) { ClickOn(w, u"Btn_OK"); });
  EXPECT_EQ(ShowMessageWnd(nullptr, kPromptOk, u"曜川云手机", u"发现新版本，是否前往官网下载？"), DuiLib::IDOK);
  EXPECT_EQ(seen.caption, CString(u"曜川云手机"));
  EXPECT_EQ(seen.text, CString(u"发现新版本，是否前往官网下载？"));
  EXPECT_EQ(seen.ok, CString(u"好的"));
  EXPECT_FALSE(seen.noVisible);
}

TEST_F(ModalDialogs, EveryOtherModeShowsCancelAndConfirm) {
  // Mode 1 shows that every mode but kPromptOk, not only kPromptYesNo, gets two buttons.
  for (const int mode : {kPromptYesNo, 1}) {
    Seen seen;
    AnswerMessageBox(seen, [](uicore::Window& w) { ClickOn(w, u"Btn_NO"); });
    EXPECT_EQ(ShowMessageWnd(nullptr, mode, u"提示", u"确定取消授权？"), DuiLib::IDCANCEL) << mode;
    EXPECT_TRUE(seen.noVisible);
    EXPECT_EQ(seen.no, CString(u"取消"));
    EXPECT_EQ(seen.ok, CString(u"确认"));
    // Each registration answers one box, so the second box needs its own.
    AnswerMessageBox(seen, [](uicore::Window& w) { ClickOn(w, u"Btn_OK"); });
    EXPECT_EQ(ShowMessageWnd(nullptr, mode, u"提示", u"确定取消授权？"), DuiLib::IDOK) << mode;
  }
}

// Only the buttons that confirm accept (IDOK): closing in any other way
// dismisses (IDCANCEL, 2).
TEST_F(ModalDialogs, EveryOtherWayOfClosingGivesTwo) {
  // Each way is tried on a one-button box, a two-button box and the input window.
  const std::vector<std::pair<const char*, std::function<void(uicore::Window&)>>> ways{
      {"close button", [](uicore::Window& w) { ClickOn(w, u"Btn_Close"); }},
      {"Esc", [](uicore::Window& w) { hook::PressKey(&w, 0x1B); }},
      {"window manager", [](uicore::Window& w) { DuiLib::PostMessage(w.GetHWND(), DuiLib::WM_CLOSE); }},
  };
  for (const auto& [what, close] : ways) {
    Seen seen;
    AnswerMessageBox(seen, close);
    // Esc and the window manager's close reach no button, yet still end the box with IDCANCEL.
    EXPECT_EQ(ShowPrompt(nullptr, kPromptOk, u"请输入有效页码"), DuiLib::IDCANCEL) << what;
    AnswerMessageBox(seen, close);
    EXPECT_EQ(ShowPrompt(nullptr, kPromptYesNo, u"确定删除该分组"), DuiLib::IDCANCEL) << what;
    CString value = u"旧名称";
    // The input window is answered directly, as AnswerMessageBox reads message-box controls it
    // lacks.
    hook::WhenModal(close);
    EXPECT_EQ(ShowInputWnd(nullptr, value, u"编辑分组名称", u"分组名称"), DuiLib::IDCANCEL) << what;
    EXPECT_EQ(value, CString(u"旧名称")) << what;
  }
}

// Enter presses the default button: 确认/好的 in a box, 确认 in the input
// window, from its box or from the window itself.
TEST_F(ModalDialogs, EnterConfirms) {
  for (const int mode : {kPromptOk, kPromptYesNo}) {
    Seen seen;
    // 0x0D is the Enter key; in both modes it gives IDOK.
    AnswerMessageBox(seen, [](uicore::Window& w) { hook::PressKey(&w, 0x0D); });
    EXPECT_EQ(ShowPrompt(nullptr, mode, u"确定删除该分组"), DuiLib::IDOK) << mode;
  }
  // Enter reaches the input window two ways: as a return notification from the edit box, and as a
  // key on the window itself.
  const std::function<void(uicore::Window&)> presses[] = {
      [](uicore::Window& w) { hook::PressEnterIn(Control(w, u"REdt_Value")); },
      [](uicore::Window& w) { hook::PressKey(&w, 0x0D); },
  };
  for (const auto& press : presses) {
    CString value = u"旧名称";
    hook::WhenModal([&](uicore::Window& w) {
      hook::TypeText(Control(w, u"REdt_Value"), QStringLiteral("新"));
      press(w);
    });
    EXPECT_EQ(ShowInputWnd(nullptr, value, u"编辑分组名称", u"分组名称"), DuiLib::IDOK);
    // The box opened with the old value and the typed text went after it, so both halves are
    // written back.
    EXPECT_EQ(value, CString(u"旧名称新"));
  }
}

// The box's title, which the desktop lists, is its caption.
TEST_F(ModalDialogs, APromptIsTitledWithItsCaption) {
  Seen seen;
  AnswerMessageBox(seen, [](uicore::Window& w) { ClickOn(w, u"Btn_OK"); });
  EXPECT_EQ(ShowPrompt(nullptr, kPromptOk, u"该功能不可能用"), DuiLib::IDOK);
  EXPECT_EQ(seen.caption, CString(u"提示"));
  EXPECT_EQ(seen.text, CString(u"该功能不可能用"));
  EXPECT_EQ(seen.title, CString(u"提示"));
  AnswerMessageBox(seen, [](uicore::Window& w) { ClickOn(w, u"Btn_OK"); });
  EXPECT_EQ(ShowMessageWnd(nullptr, kPromptYesNo, u"曜川云手机", u"发现新版本，是否前往官网下载？"), DuiLib::IDOK);
  EXPECT_EQ(seen.title, CString(u"曜川云手机"));
}

TEST_F(ModalDialogs, InputOpensWithTheValueAndWritesBackOnlyWhenConfirmed) {
  // The opening value must be in the box before anything is typed.
  CString value = u"默认分组";
  CString shown, caption, prompt, title;
  hook::WhenModal([&](uicore::Window& w) {
    shown = Control(w, u"REdt_Value")->GetText();
    caption = Control(w, u"Lbl_Caption")->GetText();
    prompt = Control(w, u"Lbl_Text")->GetText();
    title = DuiLib::GetWindowText(w.GetHWND());
    // Cleared first, so the typed name replaces the opening value.
    Control(w, u"REdt_Value")->SetText(u"");
    hook::TypeText(Control(w, u"REdt_Value"), QStringLiteral("新分组"));
    ClickOn(w, u"Btn_OK");
  });
  EXPECT_EQ(ShowInputWnd(nullptr, value, u"编辑分组名称", u"分组名称"), DuiLib::IDOK);
  EXPECT_EQ(shown, CString(u"默认分组"));
  EXPECT_EQ(caption, CString(u"编辑分组名称"));
  EXPECT_EQ(prompt, CString(u"分组名称"));
  EXPECT_EQ(title, CString(u"编辑分组名称"));
  EXPECT_EQ(value, CString(u"新分组"));

  // A blank name is refused in a box over the dialog, which stays open.
  std::vector<CString> refusals;
  hook::WhenModal([&](uicore::Window& w) {
    // An empty name and an all-space name are both refused.
    for (const char16_t* blank : {u"", u"  "}) {
      Control(w, u"REdt_Value")->SetText(blank);
      Seen seen;
      // Registered before the click, because the refusal box opens modally inside the click.
      AnswerMessageBox(seen, [](uicore::Window& box) { ClickOn(box, u"Btn_OK"); });
      ClickOn(w, u"Btn_OK");
      // Read after the click returns, when the refusal box has closed and the input dialog is
      // still open.
      refusals.push_back(seen.text);
    }
    // After both refusals the dialog is still open and accepts a real name.
    Control(w, u"REdt_Value")->SetText(u"");
    hook::TypeText(Control(w, u"REdt_Value"), QStringLiteral("工作室"));
    ClickOn(w, u"Btn_OK");
  });
  EXPECT_EQ(ShowInputWnd(nullptr, value, u"创建分组", u"分组名称"), DuiLib::IDOK);
  EXPECT_EQ(refusals, (std::vector<CString>{u"名称不能为空", u"名称不能为空"}));
  EXPECT_EQ(value, CString(u"工作室"));

  value = u"保持不变";
  hook::WhenModal([](uicore::Window& w) {
    hook::TypeText(Control(w, u"REdt_Value"), QStringLiteral("已输入"));
    // Typed text is thrown away when the dialog is closed without confirming.
    ClickOn(w, u"Btn_Close");
  });
  EXPECT_EQ(ShowInputWnd(nullptr, value, u"创建分组", u"分组名称"), DuiLib::IDCANCEL);
  EXPECT_EQ(value, CString(u"保持不变"));
}

// Without the skin no dialog can be built: the caller gets 2 at once and the
// input value stays.
TEST_F(ModalDialogs, DialogThatCannotBeBuiltGivesTwo) {
  // Unloading the skin makes the windows fail to build, so each call returns IDCANCEL without
  // showing anything.
  Skp_Unit();
  EXPECT_EQ(ShowMessageWnd(nullptr, kPromptYesNo, u"提示", u"确定授权此云手机？"), DuiLib::IDCANCEL);
  CString value = u"原值";
  EXPECT_EQ(ShowInputWnd(nullptr, value, u"创建分组", u"分组名称"), DuiLib::IDCANCEL);
  EXPECT_EQ(value, CString(u"原值"));
  // Reloaded so that TearDown's unload matches a load.
  ASSERT_EQ(Skp_Init(), 1);
}

}  // namespace
