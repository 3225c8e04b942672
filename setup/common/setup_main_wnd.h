// CSetupMainWnd: what the installer's and the uninstaller's one window share:
// the title bar's minimise and close buttons, no maximising by double click,
// Esc that never closes it, and the handle its worker thread reports to.
#pragma once

#include <atomic>
#include <functional>

#include <duilib/UIlib.h>

// The main window; messages to a window that is gone return at once.
extern std::atomic<HWND> g_hMainWnd;

class CSetupMainWnd : public DuiLib::WindowImplBase {
 public:
  DUI_DECLARE_MESSAGE_MAP()

  DuiLib::LPCTSTR GetWindowClassName() const override { return u"MainWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  // Esc closes dialogs, never the program's own window.
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override { return 0; }

 protected:
  DuiLib::CDuiString GetSkinFile() override { return u"XML_MAIN_WND"; }

  template <typename T>
  T* Find(const char16_t* name) {
    return dynamic_cast<T*>(m_PaintManager.FindControl(name));
  }
  // Titles the window, finds the title bar buttons and gives the worker the
  // window's handle.
  void InitTitleBar(const char16_t* title);
  // Minimises or closes for the title bar buttons; false for other senders.
  bool OnTitleBarClick(DuiLib::CControlUI* sender);

 private:
  DuiLib::CButtonUI* BtnMin = nullptr;
  DuiLib::CButtonUI* BtnClose = nullptr;
};

// Shows the program's window until it closes, however it closes, runs
// `atEnd` when given, then ends the process at once: a worker may still be
// writing, so no static destructor runs under it.
[[noreturn]] void RunMainWindow(CSetupMainWnd* wnd, const std::function<void()>& atEnd = {});
