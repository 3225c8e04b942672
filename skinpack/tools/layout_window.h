// A window that only shows one layout of the skin, by skin id; used to look
// at layouts and to check them without the client's window classes.
#pragma once

#include <duilib/UIlib.h>

namespace skinpack {

class LayoutWindow : public DuiLib::WindowImplBase {
 public:
  explicit LayoutWindow(const CString& skinId) : skinId_(skinId) {}

  DuiLib::CPaintManagerUI& Manager() { return m_PaintManager; }

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"SkinLayoutWnd"; }
  DuiLib::CDuiString GetSkinFile() override { return skinId_; }
  void OnFinalMessage(HWND hWnd) override {
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
  }

 private:
  CString skinId_;
};

}  // namespace skinpack
