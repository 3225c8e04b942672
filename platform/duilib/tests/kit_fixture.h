// A small skin in memory and a window class that records what it is told,
// for the kit's tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "duilib/UIlib.h"
#include "uicore/testhook.h"

namespace kittest {

using namespace DuiLib;

// Loads the test skin as the process's resource zip (once).
void LoadTestSkin();

class KitWindow : public WindowImplBase {
 public:
  explicit KitWindow(CDuiString skin, bool* deleted = nullptr) : skin_(std::move(skin)), deleted_(deleted) {}
  ~KitWindow() override {
    if (deleted_) *deleted_ = true;
  }

  // (type, sender name) of every notification, in order.
  std::vector<std::pair<std::string, std::string>> events;
  std::function<void(TNotifyUI&)> onNotify;
  std::function<LRESULT(UINT, WPARAM, LPARAM, BOOL&)> onCustom;
  // The selected state of an option at the moment its click arrived.
  std::vector<bool> selectedAtClick;

  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;
  CControlUI* CreateControl(LPCTSTR pstrClass) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  void OnFinalMessage(HWND hWnd) override;
  CControlUI* Find(const char16_t* name) { return m_PaintManager.FindControl(name); }
  DUI_DECLARE_MESSAGE_MAP()

 protected:
  LPCTSTR GetWindowClassName() const override { return u"KitWnd"; }
  CDuiString GetSkinFile() override { return skin_; }

 private:
  CDuiString skin_;
  bool* deleted_;
};

class KitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void TearDown() override;
  // A created, shown window of the layout (deleted when it closes).
  KitWindow* Open(const char16_t* skin, bool* deleted = nullptr);
};

}  // namespace kittest
