// A logged-in demo session against an in-process cloudsim, for the tests of
// the account's dialogs: opens a window offscreen, drives it by control
// name, records its notices and answers its questions, and reads cloudsim's
// request log and state.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "client_folder.h"
#include "demo_session_fixture.h"
#include "duilib/UIlib.h"
#include "modal_dialogs.h"
#include "prompt_function.h"
#include "service/account_api.h"
#include "service/list_api.h"
#include "service/service_session.h"
#include "temp_dir.h"
#include "uicore/dispatch.h"
#include "uicore/testhook.h"

namespace wndtest {

class WindowFixture : public DemoSessionTest {
 protected:
  void SetUp() override {
    SetClientFolder(CString::FromUtf8(folder.dir()));
    LogInAsDemo();
    if (HasFatalFailure()) return;
    sim.admin().ClearLog();
  }

  void TearDown() override {
    for (uicore::Window* w : uicore::Window::All()) w->Close(DuiLib::IDCANCEL);
    uicore::ProcessEvents(20);
  }

  // Notices are kept; questions get `answer`.
  PromptFunction Recorder() {
    return [this](HWND, int mode, CString text) {
      prompts.push_back(text.ToUtf8());
      return mode == kPromptOk ? DuiLib::IDOK : answer;
    };
  }

  // Creates `window` as the main window does and shows it offscreen.
  template <class W>
  W* Open(W* window, const char16_t* name) {
    EXPECT_TRUE(window->Create(nullptr, name, 0x80C00000, 0x80)) << window->GetBuildError().ToUtf8();
    window->CenterWindow();
    window->ShowWindow(true, true);
    uicore::ProcessEvents(20);
    return window;
  }

  static DuiLib::CControlUI* Find(DuiLib::WindowImplBase* w, const char16_t* name) {
    auto* control = w->GetPaintManager().FindControl(name);
    EXPECT_NE(control, nullptr) << CString(name).ToUtf8();
    return control;
  }
  static std::string Text(DuiLib::WindowImplBase* w, const char16_t* name) {
    auto* control = Find(w, name);
    return control ? control->GetText().ToUtf8() : std::string();
  }
  static void Click(DuiLib::WindowImplBase* w, const char16_t* name) {
    if (auto* control = Find(w, name)) uicore::testhook::Click(control);
    uicore::ProcessEvents(10);
  }
  static void Type(DuiLib::WindowImplBase* w, const char16_t* name, const char* text) {
    auto* control = Find(w, name);
    if (!control) return;
    control->SetText(u"");
    uicore::testhook::TypeText(control, QString::fromUtf8(text));
    uicore::ProcessEvents(10);
  }
  // The whole text replaced at once, as pasting over a selection does.
  static void Replace(DuiLib::WindowImplBase* w, const char16_t* name, const char* text) {
    if (auto* control = Find(w, name)) control->SetText(CString::FromUtf8(text));
    uicore::ProcessEvents(10);
  }
  static bool Selected(DuiLib::WindowImplBase* w, const char16_t* name) {
    auto* option = dynamic_cast<DuiLib::COptionUI*>(Find(w, name));
    return option && option->IsSelected();
  }
  static int Page(DuiLib::WindowImplBase* w, const char16_t* tab = u"Tab_View") {
    auto* layout = dynamic_cast<DuiLib::CTabLayoutUI*>(Find(w, tab));
    return layout ? layout->GetCurSel() : -1;
  }

  // The demo account's phone with the id, as the main window lists it.
  tagPhoneInfo Phone(const char* id) {
    std::vector<PhoneGroupInfo> groups;
    ApiListPhoneGroup(groups);
    for (const PhoneGroupInfo& group : groups) {
      std::vector<tagPhoneInfo> phones;
      ApiListPhones(phones, group.id);
      for (const tagPhoneInfo& phone : phones)
        if (phone.id.ToUtf8() == id) return phone;
    }
    ADD_FAILURE() << "no phone " << id;
    return {};
  }

  // Saves what the window shows when YC_SCREENS_DIR names a folder.
  static void Shot(uicore::Window* w, const std::string& name) {
    uicore::ProcessEvents(20);
    const char* dir = std::getenv("YC_SCREENS_DIR");
    if (!dir) return;
    QDir().mkpath(dir);
    uicore::testhook::Grab(w).save(QString::fromUtf8(dir) + "/" + QString::fromStdString(name) + ".png");
  }

  yctest::TempDir folder;
  std::vector<std::string> prompts;
  int answer = DuiLib::IDOK;
};

}  // namespace wndtest
