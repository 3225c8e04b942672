/*
 * Shares one phone with another account and shows or withdraws its current share. Refresh asks the
 * service for the phone's share and picks the tab page. The form's button runs Authorize, and the
 * details page's buttons copy or cancel the share; each success refreshes before its notice. Every
 * notice and question goes through the prompt function given at construction. The authwnd helpers
 * keep the day arithmetic apart from the window so it can be checked alone.
 */
#include "authorization_wnd.h"

#include <QClipboard>
#include <QGuiApplication>

#include "buy_figures.h"
#include "failure_notice.h"
#include "service/list_api.h"
#include "service/order_api.h"
#include "utilkit.h"

using namespace DuiLib;

namespace {

// The auth_code value that marks a share made straight to an account rather than by a redeemable
// code; Refresh and CancelAuthorization branch on it.
constexpr char16_t kDirectAuthorization[] = u"直接授权";
// Tab_View item indices in the skin's order: the new-share form, then the current share's details.
enum AuthorizationPage { kPageNew, kPageExisting };

}  // namespace

namespace authwnd {

// Integer division drops the rest: 100 hours gives 4, 47 gives 1, and 23 or an empty text gives 0.
int RemainDays(const CString& remainHours) { return buywnd::LeadingInteger(remainHours) / 24; }

std::optional<int> ShareDays(const CString& text, int remainDays) {
  // At most nine characters keeps every accepted text below INT_MAX, so LeadingInteger never
  // clamps here; "99999999999" is refused by length.
  if (text.IsEmpty() || text.GetLength() > 9) return std::nullopt;
  // Digits only: a sign, a space or a decimal point refuses the text, so " 3", "-1" and "2.5" give
  // none.
  for (char16_t ch : text.str())
    if (ch < u'0' || ch > u'9') return std::nullopt;
  const int days = buywnd::LeadingInteger(text);
  // With 4 days left, "4" gives 4, while "0" and "5" give none.
  if (days < 1 || days > remainDays) return std::nullopt;
  return days;
}

}  // namespace authwnd

DUI_BEGIN_MESSAGE_MAP(CAuthorizationWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

CAuthorizationWnd::CAuthorizationWnd(tagPhoneInfo phone, PromptFunction prompt)
    : m_phone(std::move(phone)), m_prompt(std::move(prompt)) {}

// The window owns itself: it must be made with new, and nothing may touch it after this delete.
void CAuthorizationWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CAuthorizationWnd::InitWindow() {
  DuiLib::SetWindowText(GetHWND(), u"云手机授权");
  auto find = [this](const char16_t* name) { return m_PaintManager.FindControl(name); };
  // The casts take the skin's controls to be of these types; all pointers are set before Refresh
  // uses them.
  m_pTabView = static_cast<CTabLayoutUI*>(find(u"Tab_View"));
  m_pChkModeAccount = static_cast<COptionUI*>(find(u"Chk_ModeAccount"));
  m_pChkModeKey = static_cast<COptionUI*>(find(u"Chk_ModeKey"));
  m_pHLAccount = find(u"HL_Account");
  m_pEdtAccount = find(u"REdt_Account");
  m_pEdtDay = find(u"REdt_Day");
  m_pChkControl = static_cast<COptionUI*>(find(u"Chk_Control"));
  m_pChkAgreement = static_cast<COptionUI*>(find(u"Chk_Agreement"));
  m_pLblCode = find(u"Lbl_AuthCode");
  Refresh();
}

int CAuthorizationWnd::Prompt(int mode, const CString& text) {
  // Without a prompt function every question counts as refused, so nothing that waits for IDOK
  // goes ahead.
  return m_prompt ? m_prompt(GetHWND(), mode, text) : IDCANCEL;
}

void CAuthorizationWnd::Refresh() {
  RequestOutcome fetched;
  ApiListPhoneAuth(m_auth, m_phone.id, fetched);
  // When the request fails, the notice is shown and the page stays as it was.
  if (TellFailure(GetHWND(), m_prompt, fetched, u"获取授权信息失败")) return;
  auto find = [this](const char16_t* name) { return m_PaintManager.FindControl(name); };
  // A positive share id means the phone is already shared, so the details page shows instead of
  // the form.
  if (buywnd::LeadingInteger(m_auth.id) > 0) {
    m_pTabView->SelectItem(kPageExisting);
    find(u"Lbl_AuthPhoneName")->SetText(m_phone.name);
    // A direct share shows the receiving account. A code share shows the code and whether it was
    // redeemed, judged by a positive auth_phone_id.
    const bool direct = m_auth.auth_code == CString(kDirectAuthorization);
    find(u"HL_AuthAccount")->SetVisible(direct);
    find(u"HL_AuthCode")->SetVisible(!direct);
    find(u"HL_AuthIsUse")->SetVisible(!direct);
    if (direct) {
      find(u"Lbl_AuthAccount")->SetText(m_auth.auth_user_id);
    } else {
      m_pLblCode->SetText(m_auth.auth_code);
      find(u"Lbl_AuthIsUse")->SetText(buywnd::LeadingInteger(m_auth.auth_phone_id) > 0 ? u"已使用" : u"未使用");
    }
    // The due time is always shown as a dash.
    find(u"Lbl_DueTime")->SetText(u"-");
    return;
  }
  m_pTabView->SelectItem(kPageNew);
  find(u"Lbl_Name")->SetText(m_phone.name);
  find(u"Lbl_RemainDay")->SetText(UK_IntToString(authwnd::RemainDays(m_phone.remain_hours)) + u"天");
  find(u"Lbl_PadCode")->SetText(m_phone.padcode);
  // OnClick does not handle selection changes, so the account row is shown by hand to match
  // account mode.
  m_pChkModeAccount->Selected(true, true);
  m_pHLAccount->SetVisible(true);
}

void CAuthorizationWnd::OnClick(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  const auto named = [sender](const char16_t* name) { return sender && sender->GetName() == CString(name); };
  // All three buttons close with IDCANCEL.
  if (named(u"Btn_Close") || named(u"Btn_NO") || named(u"Btn_AuthOK")) {
    Close(IDCANCEL);
  } else if (sender == m_pChkModeAccount) {
    m_pHLAccount->SetVisible(true);
  } else if (sender == m_pChkModeKey) {
    m_pHLAccount->SetVisible(false);
  } else if (named(u"Btn_OK")) {
    Authorize();
  } else if (named(u"Btn_AuthCode")) {
    CopyCode();
  } else if (named(u"Btn_AuthCancel")) {
    CancelAuthorization();
  }
}

void CAuthorizationWnd::Authorize() {
  const CString account = m_pEdtAccount->GetText();
  const CString dayText = m_pEdtDay->GetText();
  const int remainDays = authwnd::RemainDays(m_phone.remain_hours);
  // The over-limit test comes before ShareDays, so "5" with 4 days left gets its own notice
  // instead of the missing-days one.
  if (buywnd::LeadingInteger(dayText) > remainDays) {
    Prompt(kPromptOk, u"没有这么多的可授权时长");
    return;
  }
  // Only a whole number of days the phone still has goes to the service.
  const std::optional<int> days = authwnd::ShareDays(dayText, remainDays);
  if (!days) {
    Prompt(kPromptOk, u"请输入授权使用天数");
    return;
  }
  // Allowing control is a second confirmation; the service has no field for it.
  if (!m_pChkControl->IsSelected() || !m_pChkAgreement->IsSelected()) {
    Prompt(kPromptOk, u"请勾选协议");
    return;
  }
  // The empty account is caught only after the question is confirmed, so that case shows the
  // question and then two notices.
  if (Prompt(kPromptYesNo, u"确定授权此云手机？") != IDOK) return;
  const bool toAccount = m_pChkModeAccount->IsSelected();
  if (toAccount && account.IsEmpty()) {
    Prompt(kPromptOk, u"请输入被授权的账号ID");
    Prompt(kPromptOk, u"授权失败");
    return;
  }
  // Account mode names the receiver; code mode asks the service for a code. The days go as the
  // parsed whole number, not the typed text.
  const RequestOutcome shared = toAccount ? ApiApplyPhoneAuth(m_phone.id, UK_IntToString(*days), account)
                                          : ApiAddPhoneAuthCode(m_phone.id, UK_IntToString(*days));
  if (!shared.ok()) {
    TellFailure(GetHWND(), m_prompt, shared, u"授权失败");
    return;
  }
  // Refreshing before the notice switches to the details page of the new share.
  Refresh();
  Prompt(kPromptOk, u"授权成功");
}

void CAuthorizationWnd::CopyCode() {
  const CString code = m_pLblCode->GetText();
  // The notice is shown even when there is no clipboard to copy into.
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdU16String(code.str()));
  Prompt(kPromptOk, u"复制授权码 [" + code + u"] 成功");
}

void CAuthorizationWnd::CancelAuthorization() {
  if (Prompt(kPromptYesNo, u"确定取消授权？") != IDOK) return;
  RequestOutcome outcome;
  // A code share is withdrawn by its code, a direct share by its auth_phone_id.
  const BOOL cancelled = m_auth.auth_code != CString(kDirectAuthorization)
                             ? ApiCancelPhoneAuthCode(m_auth.auth_code, outcome)
                             : ApiCancelPhoneAuth(m_auth.auth_phone_id, outcome);
  if (!cancelled) {
    TellFailure(GetHWND(), m_prompt, outcome, u"取消授权失败");
    return;
  }
  Refresh();
  Prompt(kPromptOk, u"取消授权成功");
}

LRESULT CAuthorizationWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam != static_cast<WPARAM>(VK_RETURN)) return WindowImplBase::ResponseDefaultKeyEvent(wParam);
  // Enter activates the main button of the page shown and always reports the key as handled.
  const char16_t* name = m_pTabView->GetCurSel() == kPageNew ? u"Btn_OK" : u"Btn_AuthOK";
  if (CControlUI* button = m_PaintManager.FindControl(name)) button->Activate();
  return 1;
}

void ShowAuthorizationWnd(HWND parent, tagPhoneInfo phone) {
  RunModal(new CAuthorizationWnd(std::move(phone)), parent, u"AuthorizationWnd");
}
