// A fixture for tests of the viewer's window over the recording SDK: each
// test runs with a fresh recording, its settings file in a folder of its own
// and a current directory elsewhere (which the viewer must leave alone), and
// opens and closes the window as the viewer does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "main_form.h"
#include "recording_sdk.h"
#include "temp_dir.h"
#include "ui/dialogs.h"
#include "ui_loop.h"
#include "uicore/dialogs.h"
#include "uicore/testhook.h"

namespace skylettest {

class MainFormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    recsdk::Reset();
    uicore::ClearScriptedAnswers();
    ASSERT_EQ(getcwd(oldCwd_, sizeof oldCwd_), oldCwd_);
    ASSERT_EQ(chdir(cwd_.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(oldCwd_), 0); }

  // The window deletes itself when closed. Its phone's connection starts
  // before it is built, as in the viewer.
  skylet::MainForm* Open(const std::string& args) {
    const std::string settings = dir_.file("config.ini");
    auto* form = new skylet::MainForm(args, {settings, settings});
    form->StartPlayBeforeWindow();
    EXPECT_TRUE(form->Create(nullptr, skylet::MainFormClassName, ui::kStyleOverlappedWithoutMaximizeBox, 0, true,
                             ui::UiRect{}));
    form->ShowWindow(true, true);
    Pump();
    return form;
  }

  static void CloseAndWait(skylet::MainForm* form) {
    auto alive = form->GetWeakFlag();
    form->Close(ui::kIdCancel);
    uicore::testhook::WaitUntil([&] { return alive.expired(); }, 2000);
    EXPECT_TRUE(alive.expired());
  }

  yctest::TempDir dir_;  // the settings file's folder
  yctest::TempDir cwd_;

 private:
  char oldCwd_[4096];
};

}  // namespace skylettest
