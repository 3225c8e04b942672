// The client's dialogs offscreen against an in-process cloudsim with the
// demo account logged in: run a dialog modally with a script, drive it by
// control name, answer its message boxes and read cloudsim's request log.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <QDir>
#include <QLineEdit>
#include <QImage>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "demo_session_fixture.h"
#include "modal_dialogs.h"
#include "service/service_api.h"
#include "uicore/dispatch.h"
#include "uicore/testhook.h"

namespace toolwnd {

using uicore::Window;

inline DuiLib::CControlUI* Control(Window& w, const char* name) {
  return dynamic_cast<DuiLib::CControlUI*>(uicore::testhook::FindControl(&w, name));
}

inline std::string Text(Window& w, const char* name) {
  DuiLib::CControlUI* control = Control(w, name);
  EXPECT_NE(control, nullptr) << name;
  return control ? control->GetText().ToUtf8() : std::string();
}

inline void ClickOn(Window& w, const char* name) {
  uicore::Element* e = uicore::testhook::FindControl(&w, name);
  ASSERT_NE(e, nullptr) << name;
  uicore::testhook::Click(e);
}

inline void Type(Window& w, const char* name, const std::string& text) {
  uicore::Element* e = uicore::testhook::FindControl(&w, name);
  ASSERT_NE(e, nullptr) << name;
  uicore::testhook::TypeText(e, QString::fromStdString(text));
}

// Enter pressed in a one-line box.
inline void PressEnterIn(Window& w, const char* name) {
  uicore::Element* e = uicore::testhook::FindControl(&w, name);
  ASSERT_NE(e, nullptr) << name;
  auto* line = e->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(line, nullptr) << name;
  Q_EMIT line->returnPressed();
}

inline bool IsSelected(Window& w, const char* name) {
  auto* option = dynamic_cast<DuiLib::COptionUI*>(Control(w, name));
  return option && option->IsSelected();
}

inline int TabPage(Window& w, const char* name = "Tab_View") {
  auto* tab = dynamic_cast<DuiLib::CTabLayoutUI*>(Control(w, name));
  return tab ? tab->GetCurSel() : -1;
}

// Keeps the text of the next message box and presses its button.
inline void AnswerNextMessage(std::vector<std::string>& texts) {
  uicore::testhook::WhenModal([&texts](Window& w) {
    texts.push_back(Text(w, "REdt_Text"));
    ClickOn(w, "Btn_OK");
  });
}

// Saves what the window shows under $YC_SCREENS_DIR, for a person to look at.
inline void SaveScreenshot(Window& w, const std::string& name) {
  const char* folder = std::getenv("YC_SCREENS_DIR");
  if (!folder) return;
  uicore::ProcessEvents(20);
  QDir().mkpath(folder);
  uicore::testhook::Grab(&w).save(QString::fromUtf8(folder) + "/" + QString::fromStdString(name));
}

class ToolWindowTest : public DemoSessionTest {
 protected:
  using DemoSessionTest::DemoSessionTest;

  void SetUp() override {
    LogInAsDemo();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(sim.admin().ClearLog());
  }
  void TearDown() override { uicore::testhook::ClearModalHandlers(); }

  // Runs `window` modally over no parent; `script` drives it once it shows.
  int Run(DuiLib::WindowImplBase* window, const char16_t* name, std::function<void(Window&)> script) {
    uicore::testhook::WhenModal(std::move(script));
    return RunModal(window, nullptr, name);
  }
};

}  // namespace toolwnd
