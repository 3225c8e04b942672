// The personal centre: the account's nickname, a new password confirmed by an
// SMS code sent to the bound number, and binding (or changing) that number
// with an SMS code. Each code button counts 30 seconds down after sending.
#pragma once

#include <duilib/UIlib.h>

#include "service/request_outcome.h"
#include "service/service_records.h"

class CPersonalCenterWnd : public DuiLib::WindowImplBase {
 public:
  static constexpr UINT TIMER_PASSWORD_CODE = 1000;
  static constexpr UINT TIMER_BIND_CODE = 1001;

  CPersonalCenterWnd() = default;

  DUI_DECLARE_MESSAGE_MAP()

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"PersonalCenterWnd"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  // Enter in a box presses the "确认" of its page.
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFile() override { return u"XML_PERSONAL_CENTER_WND"; }
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

 private:
  void Notice(const CString& text);
  // Says why a request failed; an ended session closes the window.
  void Tell(const RequestOutcome& outcome, const CString& actionFailed);
  void ShowPage(int page);
  void ShowBindPage(bool notBound);
  void ChangeNickname();
  void SetPassword();
  void BindPhone();
  // Asks the service for an SMS code; a refusal is said and gives false.
  bool SendVerifyCode(const CString& phone);
  void StartCountdown(int& counter, DuiLib::CControlUI* button, UINT timer);
  void CountdownTick(int& counter, DuiLib::CControlUI* button, UINT timer);

  DuiLib::CControlUI* m_pBtnClose = nullptr;
  DuiLib::CControlUI* m_pChkPersonal = nullptr;
  DuiLib::CControlUI* m_pChkPassword = nullptr;
  DuiLib::CControlUI* m_pChkBindPhone = nullptr;
  DuiLib::CTabLayoutUI* m_pTabView = nullptr;
  DuiLib::CControlUI* m_pBtnPortrait = nullptr;
  DuiLib::CControlUI* m_pREdtPersonalNickname = nullptr;
  DuiLib::CControlUI* m_pBtnPersonalOK = nullptr;
  DuiLib::CControlUI* m_pREdtPasswordNew = nullptr;
  DuiLib::CControlUI* m_pREdtPasswordNewAgain = nullptr;
  DuiLib::CControlUI* m_pLblPasswordPhone = nullptr;
  DuiLib::CControlUI* m_pREdtPasswordVerifyCode = nullptr;
  DuiLib::CControlUI* m_pBtnPasswordVerifyCode = nullptr;
  DuiLib::CControlUI* m_pBtnPasswordOK = nullptr;
  DuiLib::CControlUI* m_pHLIsBindPhone = nullptr;
  DuiLib::CControlUI* m_pBtnPassworkBindPhone = nullptr;
  DuiLib::CControlUI* m_pREdtBindPhone = nullptr;
  DuiLib::CControlUI* m_pREdtBindVerifyCode = nullptr;
  DuiLib::CControlUI* m_pBtnBindVerifyCode = nullptr;
  DuiLib::CControlUI* m_pBtnBindOK = nullptr;
  DuiLib::CControlUI* m_pLblBindPhone = nullptr;
  DuiLib::CControlUI* m_pBtnBindPhone = nullptr;
  int m_nPasswordCountdown = -1;
  int m_nBindCountdown = -1;
  AccountInfo m_account;
};

// Runs the personal centre over `parent`.
void ShowPersonalCenterWnd(HWND parent);
