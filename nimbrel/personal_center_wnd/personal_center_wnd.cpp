/*
 * Drives the personal centre dialog. InitWindow looks up every named control and loads the account
 * from the service into m_account. After that, OnClick, or Enter through Notify, either switches
 * Tab_View pages or runs one of the three changes. Which page the password and phone tabs open
 * depends on whether m_account holds a phone. Each change checks its boxes locally and gives a
 * notice without calling the service when a box is empty; a failed request goes through Tell. Each
 * SMS button runs its own one-second timer, stepped by HandleCustomMessage and stopped in
 * OnDestroy.
 */
#include "personal_center_wnd.h"

#include "failure_notice.h"
#include "modal_dialogs.h"
#include "service/account_api.h"
#include "utilkit.h"

using namespace DuiLib;

DUI_BEGIN_MESSAGE_MAP(CPersonalCenterWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

namespace {

// Page indexes of Tab_View in the skin's order; the password page has a second variant for an
// account with no bound number.
constexpr int kPagePersonal = 0;
constexpr int kPagePassword = 1;
constexpr int kPagePasswordUnbound = 2;
constexpr int kPageBind = 3;
constexpr int kPageBound = 4;
// StartCountdown shows "30s" but sets the counter one lower, because each tick shows the counter
// before decrementing it. Ticks one to twenty-nine show 29s down to 1s, and the thirtieth tick,
// with the counter at 0, restores the button.
constexpr int kCountdownSeconds = 29;

// A control that is not found reads as an empty string, so the checks below treat it as empty
// input.
CString TextOf(CControlUI* control) { return control ? control->GetText() : CString(); }

}  // namespace

// The base class runs first, then the object frees itself, since ShowPersonalCenterWnd creates it
// with new; no member may be used after this.
void CPersonalCenterWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

// Stops both countdown timers so that no WM_TIMER is stepped for a window that is being destroyed.
LRESULT CPersonalCenterWnd::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  DuiLib::KillTimer(GetHWND(), TIMER_PASSWORD_CODE);
  DuiLib::KillTimer(GetHWND(), TIMER_BIND_CODE);
  return WindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void CPersonalCenterWnd::InitWindow() {
  SetWindowText(GetHWND(), u"个人中心");
  auto find = [this](const char16_t* name) { return m_PaintManager.FindControl(name); };
  m_pBtnClose = find(u"Btn_Close");
  m_pChkPersonal = find(u"Chk_Personal");
  m_pChkPassword = find(u"Chk_Password");
  m_pChkBindPhone = find(u"Chk_BindPhone");
  m_pTabView = static_cast<CTabLayoutUI*>(find(u"Tab_View"));
  m_pBtnPortrait = find(u"Btn_Portrait");
  m_pREdtPersonalNickname = find(u"REdt_PersonalNickname");
  m_pBtnPersonalOK = find(u"Btn_PersonalOK");
  m_pREdtPasswordNew = find(u"REdt_PasswordNew");
  m_pREdtPasswordNewAgain = find(u"REdt_PasswordNewAgain");
  m_pLblPasswordPhone = find(u"Lbl_PasswordPhone");
  m_pREdtPasswordVerifyCode = find(u"REdt_PasswordVerifyCode");
  m_pBtnPasswordVerifyCode = find(u"Btn_PasswordVerifyCode");
  m_pBtnPasswordOK = find(u"Btn_PasswordOK");
  m_pHLIsBindPhone = find(u"HL_IsBindPhone");
  m_pBtnPassworkBindPhone = find(u"Btn_PassworkBindPhone");
  m_pREdtBindPhone = find(u"REdt_BindPhone");
  m_pREdtBindVerifyCode = find(u"REdt_BindVerifyCode");
  m_pBtnBindVerifyCode = find(u"Btn_BindVerifyCode");
  m_pBtnBindOK = find(u"Btn_BindOK");
  m_pLblBindPhone = find(u"Lbl_BindPhone");
  m_pBtnBindPhone = find(u"Btn_BindPhone");

  // A failed fetch is told, but the window still opens with whatever m_account then holds.
  RequestOutcome fetched;
  ApiGetUserInfo(m_account, fetched);
  Tell(fetched, u"获取账号信息失败");
  if (m_pREdtPersonalNickname) m_pREdtPersonalNickname->SetText(m_account.nickname);
}

void CPersonalCenterWnd::Notice(const CString& text) { ShowPrompt(GetHWND(), kPromptOk, text); }

void CPersonalCenterWnd::Tell(const RequestOutcome& outcome, const CString& actionFailed) {
  TellFailure(GetHWND(), ShowPrompt, outcome, actionFailed);
}

void CPersonalCenterWnd::ShowPage(int page) {
  if (m_pTabView) m_pTabView->SelectItem(page);
}

void CPersonalCenterWnd::ShowBindPage(bool notBound) {
  if (m_pHLIsBindPhone) m_pHLIsBindPhone->SetVisible(notBound);
  ShowPage(kPageBind);
}

void CPersonalCenterWnd::OnClick(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (sender == nullptr) return;
  if (sender == m_pBtnClose) {
    Close(IDCANCEL);
  } else if (sender == m_pChkPersonal) {
    ShowPage(kPagePersonal);
  } else if (sender == m_pChkPassword) {
    // An account with no phone gets the page that leads to binding; the label is set either way,
    // and is empty in that case.
    ShowPage(m_account.phone.IsEmpty() ? kPagePasswordUnbound : kPagePassword);
    if (m_pLblPasswordPhone) m_pLblPasswordPhone->SetText(m_account.phone);
  } else if (sender == m_pChkBindPhone) {
    if (m_account.phone.IsEmpty()) {
      ShowBindPage(true);
    } else {
      if (m_pLblBindPhone) m_pLblBindPhone->SetText(m_account.phone);
      ShowPage(kPageBound);
    }
  } else if (sender == m_pBtnPassworkBindPhone) {
    ShowBindPage(true);
  } else if (sender == m_pBtnBindPhone) {
    ShowBindPage(false);
  } else if (sender == m_pBtnPortrait) {
    Notice(u"暂不支持修改头像");
  } else if (sender == m_pBtnPersonalOK) {
    ChangeNickname();
  } else if (sender == m_pBtnPasswordVerifyCode) {
    // The countdown starts only once the service has accepted the request, so a refusal leaves the
    // button enabled with its text unchanged.
    if (SendVerifyCode(m_account.phone))
      StartCountdown(m_nPasswordCountdown, m_pBtnPasswordVerifyCode, TIMER_PASSWORD_CODE);
  } else if (sender == m_pBtnPasswordOK) {
    SetPassword();
  } else if (sender == m_pBtnBindVerifyCode) {
    // The bind code goes to the number typed in the box, not to the account's current number.
    if (SendVerifyCode(TextOf(m_pREdtBindPhone)))
      StartCountdown(m_nBindCountdown, m_pBtnBindVerifyCode, TIMER_BIND_CODE);
  } else if (sender == m_pBtnBindOK) {
    BindPhone();
  }
}

void CPersonalCenterWnd::ChangeNickname() {
  const CString nickname = TextOf(m_pREdtPersonalNickname);
  if (nickname.IsEmpty()) return Notice(u"昵称不能为空");
  const RequestOutcome changed = ApiUpdateUser(nickname);
  if (changed.ok()) Notice(u"修改昵称成功");
  else Tell(changed, u"修改昵称失败");
}

void CPersonalCenterWnd::SetPassword() {
  const CString password = TextOf(m_pREdtPasswordNew);
  const CString again = TextOf(m_pREdtPasswordNewAgain);
  const CString code = TextOf(m_pREdtPasswordVerifyCode);
  // The checks run in this order, so the first failing one is the notice. For example, a password,
  // an empty repeat box and a code fail the comparison, because the empty repeat differs from the
  // password.
  if (password.IsEmpty()) return Notice(u"密码不能为空");
  if (code.IsEmpty()) return Notice(u"验证码不能为空");
  if (password != again) return Notice(u"两次输入的密码不一样");
  const RequestOutcome set = ApiSetPassword(password, code);
  if (set.ok()) Notice(u"修改成功");
  else Tell(set, u"修改失败");
}

void CPersonalCenterWnd::BindPhone() {
  const CString phone = TextOf(m_pREdtBindPhone);
  const CString code = TextOf(m_pREdtBindVerifyCode);
  if (phone.IsEmpty()) return Notice(u"手机号不能为空");
  if (code.IsEmpty()) return Notice(u"验证码不能为空");
  bool numberTaken = false;
  const RequestOutcome bound = ApiBindPhone(phone, code, numberTaken);
  // A number held by another account gets its own notice, checked before the general outcome.
  if (numberTaken) return Notice(u"该手机已绑定其他账号，请更换手机号后再试");
  if (!bound.ok()) return Tell(bound, u"修改手机号失败");
  // Refreshes m_account so that the password and bound pages show the new number the next time
  // their tab is chosen; nothing on screen changes here.
  ApiGetUserInfo(m_account);
  Notice(u"修改手机号成功");
}

bool CPersonalCenterWnd::SendVerifyCode(const CString& phone) {
  RequestOutcome sent;
  if (ApiSendVerifyCode(phone, sent)) return true;
  Tell(sent, u"验证码发送失败！");
  return false;
}

void CPersonalCenterWnd::StartCountdown(int& counter, CControlUI* button, UINT timer) {
  counter = kCountdownSeconds;
  if (button) {
    button->SetEnabled(false);
    button->SetText(u"30s");
  }
  DuiLib::SetTimer(GetHWND(), timer, 1000);
}

void CPersonalCenterWnd::CountdownTick(int& counter, CControlUI* button, UINT timer) {
  // For example, five ticks after the start the counter is 24 and the button reads "25s".
  if (counter >= 1) {
    if (button) button->SetText(UK_IntToString(counter) + u"s");
  } else {
    if (button) {
      button->SetEnabled(true);
      button->SetText(u"发送验证码");
    }
    DuiLib::KillTimer(GetHWND(), timer);
  }
  --counter;
}

LRESULT CPersonalCenterWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) {
  // Only the two countdown timers are marked handled; other messages and timer ids are left
  // unhandled.
  if (uMsg != WM_TIMER) return 0;
  if (wParam == TIMER_PASSWORD_CODE) {
    bHandled = TRUE;
    CountdownTick(m_nPasswordCountdown, m_pBtnPasswordVerifyCode, TIMER_PASSWORD_CODE);
  } else if (wParam == TIMER_BIND_CODE) {
    bHandled = TRUE;
    CountdownTick(m_nBindCountdown, m_pBtnBindVerifyCode, TIMER_BIND_CODE);
  }
  return 0;
}

void CPersonalCenterWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_RETURN) {
    CControlUI* box = msg.pSender;
    if (box == m_pREdtPersonalNickname) {
      ChangeNickname();
    } else if (box == m_pREdtPasswordNew || box == m_pREdtPasswordNewAgain || box == m_pREdtPasswordVerifyCode) {
      SetPassword();
    } else if (box == m_pREdtBindPhone || box == m_pREdtBindVerifyCode) {
      BindPhone();
    }
  }
  // Enter is handled here in addition to, not instead of, the base class's handling of the
  // notification.
  WindowImplBase::Notify(msg);
}

// RunModal receives a fresh window, which frees itself in OnFinalMessage.
void ShowPersonalCenterWnd(HWND parent) { RunModal(new CPersonalCenterWnd, parent, u"PersonalCenterWnd"); }
