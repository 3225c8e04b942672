// CLoginWnd: the first window of a session. Password login, SMS-code login
// and the way to the WeChat login; keeps the remember and auto-login choices
// (login_settings.h) and logs in by itself at most once per run. Modal
// result IDOK = logged in, IDCANCEL = closed.
#pragma once

#include "duilib/UIlib.h"

// TRUE until the first login window of the run arms its auto-login timer.
extern BOOL AutoLoginPending;

class CLoginWnd : public DuiLib::WindowImplBase {
 public:
  static constexpr UINT TIMER_AUTO_LOGIN = 1000;
  static constexpr UINT TIMER_CODE_COUNTDOWN = 1001;

  DUI_DECLARE_MESSAGE_MAP()

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"LoginWnd"; }
  DuiLib::CDuiString GetSkinFile() override { return u"XML_LOGIN_WND"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  // Enter logs in with the page shown; Esc does not end the program.
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  void LoginByPassword();
  void RequestVerifyCode();
  void CountdownTick();
  void LoginByVerifyCode();
  void LoginByWeChat();

  DuiLib::CButtonUI* m_pBtnMin = nullptr;
  DuiLib::CButtonUI* m_pBtnClose = nullptr;
  DuiLib::CTabLayoutUI* m_pTabView = nullptr;
  DuiLib::COptionUI* m_pChkUserNameLogin = nullptr;
  DuiLib::COptionUI* m_pChkVerifyCodeLogin = nullptr;
  DuiLib::CRichEditUI* m_pEdtUserName = nullptr;
  DuiLib::CRichEditUI* m_pEdtPassword = nullptr;
  DuiLib::CButtonUI* m_pBtnLogin = nullptr;
  DuiLib::COptionUI* m_pChkRememb = nullptr;
  DuiLib::CButtonUI* m_pBtnForget = nullptr;
  DuiLib::COptionUI* m_pChkAutoLogin = nullptr;
  DuiLib::CRichEditUI* m_pEdtPhone = nullptr;
  DuiLib::CRichEditUI* m_pEdtVerifyCode = nullptr;
  DuiLib::CButtonUI* m_pBtnVerifyCode = nullptr;
  DuiLib::CButtonUI* m_pBtnVerifyCodeLogin = nullptr;
  DuiLib::CButtonUI* m_pBtnWeChatLogin = nullptr;
  DuiLib::CButtonUI* m_pBtnCustomerService = nullptr;
  int m_nCountdown = 0;
};
