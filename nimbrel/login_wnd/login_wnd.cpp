/*
 * Runs the login window. InitWindow binds the skin's controls by name, fills the password page
 * from the remembered login and, at most once per process, arms an 800 ms auto-login timer. Clicks
 * and Enter lead to the password, SMS-code or WeChat login, and each success closes the window
 * with IDOK. In this window only the password login saves the remember and auto-login choices, and
 * only a refusal by the service forgets the stored account and password. HandleCustomMessage takes
 * both timers: the one-shot auto-login and the one-second code countdown.
 */
#include "login_wnd.h"

#include "failure_notice.h"
#include "service/account_api.h"
#include "service/customer_service.h"
#include "login_settings.h"
#include "modal_dialogs.h"
#include "password_login.h"
#include "utilkit.h"
#include "wechat_login_wnd.h"

using namespace DuiLib;

// Process-wide, not per window: InitWindow clears it the moment it arms the timer, whether or not
// that timer later finds credentials to log in with. Nothing here sets it back.
BOOL AutoLoginPending = TRUE;

namespace {

constexpr char16_t kNetworkFailedText[] = u"登录失败，网络连接异常，请检查网络后重试！";
constexpr char16_t kNoServiceAnswerText[] = u"登录失败，请稍后重试！";

constexpr char16_t kNotRememberedText[] = u"登录成功，但未能记住密码（无法写入密钥文件），下次请重新输入密码。";

// Returns the named control cast without a type check, or null when the skin has no such name, so
// each name must match its control's type in the skin file.
template <typename T>
T* Find(CPaintManagerUI& pm, const char16_t* name) {
  return static_cast<T*>(pm.FindControl(name));
}

// What a failed login says: `refusedText` only when the service refused the
// credentials themselves.
CString LoginFailureText(const RequestOutcome& outcome, const char16_t* refusedText) {
  // kRefused gives the caller's text and kNoAnswer the network text. Every other failure, such as
  // an answer the client cannot read, gives the try-again text.
  if (outcome.failure == RequestFailure::kRefused) return refusedText;
  if (outcome.failure == RequestFailure::kNoAnswer) return kNetworkFailedText;
  return kNoServiceAnswerText;
}

}  // namespace

DUI_BEGIN_MESSAGE_MAP(CLoginWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

void CLoginWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // The object deletes itself once its window is gone, so a CLoginWnd must be made with new and
  // not used after it closes.
  delete this;
}

void CLoginWnd::InitWindow() {
  SetIcon(128);
  DuiLib::SetWindowText(GetHWND(), u"登录曜川云手机");

  m_pBtnMin = Find<CButtonUI>(m_PaintManager, u"Btn_Min");
  m_pBtnClose = Find<CButtonUI>(m_PaintManager, u"Btn_Close");
  m_pTabView = Find<CTabLayoutUI>(m_PaintManager, u"Tab_View");
  m_pChkUserNameLogin = Find<COptionUI>(m_PaintManager, u"Chk_UserNameLogin");
  m_pChkVerifyCodeLogin = Find<COptionUI>(m_PaintManager, u"Chk_VerifyCodeLogin");
  m_pEdtUserName = Find<CRichEditUI>(m_PaintManager, u"REdt_UserName");
  m_pEdtPassword = Find<CRichEditUI>(m_PaintManager, u"REdt_Password");
  m_pBtnLogin = Find<CButtonUI>(m_PaintManager, u"Btn_Login");
  m_pChkRememb = Find<COptionUI>(m_PaintManager, u"Chk_Rememb");
  m_pBtnForget = Find<CButtonUI>(m_PaintManager, u"Btn_Forget");
  m_pChkAutoLogin = Find<COptionUI>(m_PaintManager, u"Chk_AutoLogin");
  m_pEdtPhone = Find<CRichEditUI>(m_PaintManager, u"REdt_Phone");
  m_pEdtVerifyCode = Find<CRichEditUI>(m_PaintManager, u"REdt_VerifyCode");
  m_pBtnVerifyCode = Find<CButtonUI>(m_PaintManager, u"Btn_VerifyCode");
  m_pBtnVerifyCodeLogin = Find<CButtonUI>(m_PaintManager, u"Btn_VerifyCodeLogin");
  m_pBtnWeChatLogin = Find<CButtonUI>(m_PaintManager, u"Btn_WeChatLogin");
  m_pBtnCustomerService = Find<CButtonUI>(m_PaintManager, u"Btn_CustomerService");

  const RememberedLogin stored = ReadRememberedLogin();
  if (stored.remember) {
    m_pChkRememb->Selected(true);
    m_pEdtUserName->SetText(stored.userName);
    m_pEdtPassword->SetText(stored.password);
  }
  if (stored.autoLogin) {
    m_pChkAutoLogin->Selected(true);
    // Only the first window with auto-login stored arms the timer. Later windows in the same run
    // only show the option selected.
    if (AutoLoginPending) {
      AutoLoginPending = FALSE;
      DuiLib::SetTimer(GetHWND(), TIMER_AUTO_LOGIN, 800);
    }
  }
}

void CLoginWnd::OnClick(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (sender == m_pBtnMin) {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (sender == m_pBtnClose) {
    Close(IDCANCEL);
  } else if (sender == m_pChkUserNameLogin) {
    m_pTabView->SelectItem(0);
  } else if (sender == m_pChkVerifyCodeLogin) {
    m_pTabView->SelectItem(1);
  } else if (sender == m_pBtnLogin) {
    LoginByPassword();
  } else if (sender == m_pBtnForget) {
    ShowPrompt(GetHWND(), kPromptOk, u"请用短信验证码进行登录后重置密码");
  } else if (sender == m_pBtnVerifyCode) {
    RequestVerifyCode();
  } else if (sender == m_pBtnVerifyCodeLogin) {
    LoginByVerifyCode();
  } else if (sender == m_pBtnWeChatLogin) {
    LoginByWeChat();
  } else if (sender == m_pBtnCustomerService) {
    ShowPrompt(GetHWND(), kPromptOk, CustomerServiceText());
  }
}

void CLoginWnd::Notify(TNotifyUI& msg) {
  // Enter pressed in an edit box arrives as a return notification. It goes to the same handler as
  // the window's Enter key and is not passed on, so it starts one login.
  if (msg.sType == DUI_MSGTYPE_RETURN) {
    ResponseDefaultKeyEvent(VK_RETURN);
    return;
  }
  WindowImplBase::Notify(msg);
}

LRESULT CLoginWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Any other key returns 0. Enter picks the login by the tab shown: page 1 is the SMS-code page,
  // and a missing tab control means the password login.
  if (wParam != static_cast<WPARAM>(VK_RETURN)) return 0;
  if (m_pTabView && m_pTabView->GetCurSel() == 1)
    LoginByVerifyCode();
  else
    LoginByPassword();
  return 1;
}

void CLoginWnd::LoginByPassword() {
  const CString account = m_pEdtUserName->GetText();
  const CString password = m_pEdtPassword->GetText();
  if (account.IsEmpty() || password.IsEmpty()) {
    ShowMessageWnd(GetHWND(), kPromptOk, u"提示", u"请输入账号和密码！");
    return;
  }
  const RequestOutcome outcome = ::LoginByPassword(account, password);
  if (outcome.ok()) {
    // The choices are saved only after a success. A sealing failure is told but does not stop the
    // login, which still ends with IDOK.
    if (!SaveLoginChoices(m_pChkRememb->IsSelected(), m_pChkAutoLogin->IsSelected(), account, password))
      ShowPrompt(GetHWND(), kPromptOk, kNotRememberedText);
    Close(IDOK);
    return;
  }
  // Only the service's refusal says the stored account and password are
  // wrong; no answer, or one the client cannot take, leaves them remembered.
  ShowPrompt(GetHWND(), kPromptOk, LoginFailureText(outcome, u"登录失败，账号密码不正确！"));
  // Runs after the prompt. The edit boxes keep the text that was sent either way.
  if (outcome.failure == RequestFailure::kRefused) ForgetCredentials();
}

void CLoginWnd::RequestVerifyCode() {
  const CString phone = m_pEdtPhone->GetText();
  if (phone.IsEmpty()) {
    ShowPrompt(GetHWND(), kPromptOk, u"号码不能为空！");
    return;
  }
  RequestOutcome sent;
  if (!ApiSendVerifyCode(phone, sent)) {
    ShowPrompt(GetHWND(), kPromptOk, FailureText(sent, u"验证码发送失败！"));
    return;
  }
  // The button shows 30s at once, and the counter starts one lower because each tick shows the
  // counter before decrementing it. Ticks then show 29s down to 1s, and the thirtieth tick
  // restores the button and kills the timer.
  m_nCountdown = 29;
  m_pBtnVerifyCode->SetEnabled(false);
  m_pBtnVerifyCode->SetText(u"30s");
  DuiLib::SetTimer(GetHWND(), TIMER_CODE_COUNTDOWN, 1000);
}

void CLoginWnd::CountdownTick() {
  if (m_nCountdown >= 1) {
    m_pBtnVerifyCode->SetText(UK_IntToString(m_nCountdown) + u"s");
  } else {
    m_pBtnVerifyCode->SetEnabled(true);
    m_pBtnVerifyCode->SetText(u"发送验证码");
    DuiLib::KillTimer(GetHWND(), TIMER_CODE_COUNTDOWN);
  }
  --m_nCountdown;
}

void CLoginWnd::LoginByVerifyCode() {
  RequestOutcome outcome;
  // There is no empty check here: an empty phone or code goes to the service, and its refusal
  // gives the code error text. This path leaves the remembered choices untouched.
  if (ApiLoginByVerifyCode(m_pEdtPhone->GetText(), m_pEdtVerifyCode->GetText(), outcome)) {
    Close(IDOK);
    return;
  }
  ShowPrompt(GetHWND(), kPromptOk, LoginFailureText(outcome, u"登录失败，验证码错误！"));
}

void CLoginWnd::LoginByWeChat() {
  if (RunModal(new CWeChatLoginWnd, GetHWND(), u"WeChatLoginWnd") == IDOK) Close(IDOK);
}

LRESULT CLoginWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  if (uMsg != WM_TIMER) return 0;
  if (wParam == TIMER_AUTO_LOGIN) {
    bHandled = TRUE;
    // Killed first, so the timer fires once. The login runs only when both boxes were filled from
    // the remembered login.
    DuiLib::KillTimer(GetHWND(), TIMER_AUTO_LOGIN);
    if (!m_pEdtUserName->GetText().IsEmpty() && !m_pEdtPassword->GetText().IsEmpty()) LoginByPassword();
  } else if (wParam == TIMER_CODE_COUNTDOWN) {
    bHandled = TRUE;
    CountdownTick();
  }
  return 0;
}
