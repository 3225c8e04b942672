// CAuthorizationWnd: shares one of the account's phones with another
// account for a number of days, directly or by a code the other account
// redeems, and shows or withdraws the phone's current share. Every way of
// closing it gives 2.
#pragma once

#include <optional>

#include "duilib/UIlib.h"
#include "modal_dialogs.h"
#include "prompt_function.h"
#include "service/service_records.h"

class CAuthorizationWnd : public DuiLib::WindowImplBase {
 public:
  explicit CAuthorizationWnd(tagPhoneInfo phone, PromptFunction prompt = ShowPrompt);

  DUI_DECLARE_MESSAGE_MAP()

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"AuthorizationWnd"; }
  DuiLib::CDuiString GetSkinFile() override { return u"XML_AUTHORIZATION_WND"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  // Enter presses "确认" on the form and "确定" on the details.
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

 private:
  int Prompt(int mode, const CString& text);
  void Refresh();
  void Authorize();
  void CopyCode();
  void CancelAuthorization();

  tagPhoneInfo m_phone;
  PromptFunction m_prompt;
  PhoneAuthInfo m_auth;

  DuiLib::CTabLayoutUI* m_pTabView = nullptr;
  DuiLib::COptionUI* m_pChkModeAccount = nullptr;
  DuiLib::COptionUI* m_pChkModeKey = nullptr;
  DuiLib::CControlUI* m_pHLAccount = nullptr;
  DuiLib::CControlUI* m_pEdtAccount = nullptr;
  DuiLib::CControlUI* m_pEdtDay = nullptr;
  DuiLib::COptionUI* m_pChkControl = nullptr;
  DuiLib::COptionUI* m_pChkAgreement = nullptr;
  DuiLib::CControlUI* m_pLblCode = nullptr;
};

// Runs the window over `parent` for one of the account's own phones.
void ShowAuthorizationWnd(HWND parent, tagPhoneInfo phone);

namespace authwnd {

// Whole days left on the phone: its remaining hours / 24, rounded down.
int RemainDays(const CString& remainHours);
// The days asked for when they are a whole number from 1 to remainDays.
std::optional<int> ShareDays(const CString& text, int remainDays);

}  // namespace authwnd
