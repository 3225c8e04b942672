// CBuyWnd: buys new phones (an empty phone list) or renews the given ones,
// shows the order's payment QR code and state, and redeems authorization
// codes. Every way of closing it gives 2.
#pragma once

#include <vector>

#include "duilib/UIlib.h"
#include "modal_dialogs.h"
#include "prompt_function.h"
#include "service/service_records.h"

class CBuyWnd : public DuiLib::WindowImplBase {
 public:
  explicit CBuyWnd(std::vector<tagPhoneInfo> phones, PromptFunction prompt = ShowPrompt);

  DUI_DECLARE_MESSAGE_MAP()

  // The order placed last; empty before the first.
  const CString& OrderNo() const { return m_strOrderNo; }
  // Where the current order's payment QR code is written.
  const CString& QrCodePath() const { return m_strQrPath; }

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"BuyWnd"; }
  DuiLib::CDuiString GetSkinFile() override { return u"XML_BUY_WND"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  // Enter presses the shown page's main button.
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

 private:
  bool IsRenewMode() const { return !m_phones.empty(); }
  // The caption bar's text, which is also the window's title.
  void ShowCaption(const CString& caption);
  void Prompt(const CString& text);
  void FillRenewList();
  void FillComboList();
  void OnRenewTicksChanged();
  void OnNumberChanged();
  void ShowAmount();
  void SubmitOrder();
  void ShowOrderState();
  void RedeemAuthCode();

  std::vector<tagPhoneInfo> m_phones;
  PromptFunction m_prompt;
  std::vector<ComboInfo> m_combos;
  std::vector<DuiLib::COptionUI*> m_comboOptions;
  std::vector<DuiLib::COptionUI*> m_renewChecks;
  int m_selectedCombo = -1;
  int m_number = 1;  // the checked number the amount is computed from
  bool m_selectingAll = false;
  CString m_strOrderNo;
  CString m_strQrPath;

  DuiLib::CControlUI* m_pLblCaption = nullptr;
  DuiLib::CControlUI* m_pBtnClose = nullptr;
  DuiLib::CTabLayoutUI* m_pTabView = nullptr;
  DuiLib::CTabLayoutUI* m_pTabNumberMode = nullptr;
  DuiLib::CContainerUI* m_pComboList = nullptr;
  DuiLib::CControlUI* m_pEdtNumber = nullptr;
  DuiLib::CControlUI* m_pLblRenewNumber = nullptr;
  DuiLib::COptionUI* m_pChkWeChatPay = nullptr;
  DuiLib::CControlUI* m_pLblPayMoney = nullptr;
  DuiLib::CControlUI* m_pLblPayQRCode = nullptr;
  DuiLib::CControlUI* m_pLblPayState = nullptr;
  DuiLib::CControlUI* m_pLblOrderNo = nullptr;
  DuiLib::CControlUI* m_pLblCombo = nullptr;
  DuiLib::CControlUI* m_pLblNumber = nullptr;
  DuiLib::CControlUI* m_pLblMoney = nullptr;
  DuiLib::CControlUI* m_pLblCreateTime = nullptr;
  DuiLib::CListUI* m_pListPhone = nullptr;
  DuiLib::COptionUI* m_pChkSelectAll = nullptr;
  DuiLib::CControlUI* m_pLblSelectNumber = nullptr;
  DuiLib::CControlUI* m_pEdtAuthCode = nullptr;
  DuiLib::COptionUI* m_pChkAuthAgreement = nullptr;
  DuiLib::COptionUI* m_pChkAuthAgreement2 = nullptr;
};

// Runs the buy window over `parent`: buying with no phones, renewing them otherwise.
void ShowBuyWnd(HWND parent, std::vector<tagPhoneInfo> phones);
