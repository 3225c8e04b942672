/*
 * Runs the purchase window. The products page leads to plan selection for a purchase or to code
 * redemption; a window opened in renew mode starts on a list of the given phones to tick. Ticks
 * and typing set m_number, the chosen plan sets m_selectedCombo, and ShowAmount derives the price
 * label from both. SubmitOrder sends that label and the ticked phone ids, then downloads the
 * payment picture on a worker. HandleCustomMessage accepts that worker's result only for the
 * current order, and the order page rereads the order list.
 */
#include "buy_wnd.h"

#include <iterator>

#include "buy_figures.h"
#include "client_folder.h"
#include "failure_notice.h"
#include "main_wnd_model.h"
#include "select_phone_wnd.h"
#include "service/list_api.h"
#include "service/order_api.h"
#include "service/order_texts.h"
#include "task_threads.h"
#include "utilkit.h"

using namespace DuiLib;

namespace {

// Tab_View item indices in the skin's order; ResponseDefaultKeyEvent indexes its button table by
// them.
enum Page { kPageProducts, kPageCombos, kPagePayQrCode, kPageOrderState, kPageRenewList, kPageAuthCode };
// Tab_ComboNumberMode items: an editable number for a purchase, the ticked count for a renewal.
enum NumberMode { kNumberBuy, kNumberRenew };

constexpr char16_t kCaptionBoth[] = u"购买/续费云手机";
constexpr char16_t kCaptionBuy[] = u"购买云手机";
constexpr char16_t kCaptionRenew[] = u"续费云手机";
constexpr char16_t kCaptionAuth[] = u"授权云手机";
constexpr char16_t kOrderFailedText[] = u"创建订单失败";
// Ordering needs a plan, and the plans come from the service.
constexpr char16_t kNoPlansText[] = u"没有可选的套餐，无法创建订单，请稍后重新打开本窗口";
constexpr char16_t kNoPlanChosenText[] = u"请选择套餐";

CLabelUI* NewLabel(const char16_t* attributes, const CString& text) {
  auto* label = new CLabelUI;
  label->ApplyAttributeList(attributes);
  label->SetText(text);
  return label;
}

CString SelectedCountText(int count, const char16_t* what) {
  return u"已选择" + UK_IntToString(count) + what;
}

}  // namespace

DUI_BEGIN_MESSAGE_MAP(CBuyWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

CBuyWnd::CBuyWnd(std::vector<tagPhoneInfo> phones, PromptFunction prompt)
    : m_phones(std::move(phones)), m_prompt(std::move(prompt)) {}

void CBuyWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

// All control pointers are set here, before the fills below use them.
void CBuyWnd::InitWindow() {
  auto find = [this](const char16_t* name) { return m_PaintManager.FindControl(name); };
  m_pLblCaption = find(u"Lbl_Caption");
  m_pBtnClose = find(u"Btn_Close");
  m_pTabView = static_cast<CTabLayoutUI*>(find(u"Tab_View"));
  m_pTabNumberMode = static_cast<CTabLayoutUI*>(find(u"Tab_ComboNumberMode"));
  m_pComboList = static_cast<CContainerUI*>(find(u"VL_ComboList"));
  m_pEdtNumber = find(u"REdt_Number");
  m_pLblRenewNumber = find(u"Lbl_ComboRenewNumber");
  m_pChkWeChatPay = static_cast<COptionUI*>(find(u"Chk_WeChatPay"));
  m_pLblPayMoney = find(u"Lbl_PayMoney");
  m_pLblPayQRCode = find(u"Lbl_PayQRCode");
  m_pLblPayState = find(u"Lbl_PayState");
  m_pLblOrderNo = find(u"Lbl_OrderNo");
  m_pLblCombo = find(u"Lbl_Combo");
  m_pLblNumber = find(u"Lbl_Number");
  m_pLblMoney = find(u"Lbl_Money");
  m_pLblCreateTime = find(u"Lbl_CreateTime");
  m_pListPhone = static_cast<CListUI*>(find(u"List_Phone"));
  m_pChkSelectAll = static_cast<COptionUI*>(find(u"Chk_PhoneListSelectAll"));
  m_pLblSelectNumber = find(u"Lbl_SelectPhoenNumber");
  m_pEdtAuthCode = find(u"REdt_AuthCode");
  m_pChkAuthAgreement = static_cast<COptionUI*>(find(u"Chk_AuthAgreement"));
  m_pChkAuthAgreement2 = static_cast<COptionUI*>(find(u"Chk_AuthAgreement2"));

  ShowCaption(IsRenewMode() ? kCaptionRenew : kCaptionBoth);
  // In renew mode the window opens on the phone list and shows the ticked count instead of the
  // number field.
  if (IsRenewMode()) {
    m_pTabView->SelectItem(kPageRenewList);
    m_pTabNumberMode->SelectItem(kNumberRenew);
    FillRenewList();
  }
  RequestOutcome listed;
  // Plans are listed in both modes; on failure the list area shows the failure and the amount
  // shows a dash.
  if (ApiListCombo(m_combos, listed)) {
    FillComboList();
    return;
  }
  ShowListFailure(m_pComboList, GetHWND(), m_prompt, listed, u"获取套餐失败");
  m_pLblPayMoney->SetText(u"-");
}

void CBuyWnd::ShowCaption(const CString& caption) {
  m_pLblCaption->SetText(caption);
  // The desktop names the window as its caption does: a renewal is not a purchase.
  DuiLib::SetWindowText(GetHWND(), caption);
}

void CBuyWnd::Prompt(const CString& text) {
  if (m_prompt) m_prompt(GetHWND(), kPromptOk, text);
}

void CBuyWnd::FillRenewList() {
  m_pListPhone->RemoveAll();
  // m_renewChecks is rebuilt in step with m_phones, so check i belongs to phone i; SubmitOrder
  // relies on that.
  m_renewChecks.clear();
  constexpr char16_t kCell[] = u"font=\"1014\" textcolor=\"#FF727272\" textpadding=\"10,0,0,0\"";
  for (const tagPhoneInfo& phone : m_phones) {
    auto* row = new CListContainerElementUI;
    row->SetFixedHeight(30);
    auto* box = new CHorizontalLayoutUI;
    auto* check = new COptionUI;
    check->ApplyAttributeList(u"style=\"Check_Default\" padding=\"10,8,0,0\"");
    box->Add(check);
    row->Add(box);
    row->Add(NewLabel(kCell, phone.name));
    // Time and state read as in the main window and the phone picker.
    row->Add(NewLabel(kCell, RemainTimeText(phone.remain_hours)));
    row->Add(NewLabel(kCell, mainwnd::OnlineText(phone)));
    m_pListPhone->Add(row);
    m_renewChecks.push_back(check);
  }
  // Both counters start at zero because no check is ticked yet.
  m_pLblSelectNumber->SetText(SelectedCountText(0, u"台云手机"));
  m_pLblRenewNumber->SetText(SelectedCountText(0, u"台VIP云手机"));
}

void CBuyWnd::FillComboList() {
  m_comboOptions.clear();
  // No plan counts as chosen until its option reports being selected.
  m_selectedCombo = -1;
  m_pComboList->RemoveAll();
  CHorizontalLayoutUI* row = nullptr;
  for (size_t i = 0; i < m_combos.size(); ++i) {
    const ComboInfo& combo = m_combos[i];
    // Four plans per row: a new row starts at indices 0, 4, 8 and so on, and the previous row is
    // added at that point. The last row is added after the loop, so 6 plans make rows of 4 and 2.
    if (i % 4 == 0) {
      if (row) m_pComboList->Add(row);
      row = new CHorizontalLayoutUI;
      row->ApplyAttributeList(u"padding=\"0,0,0,0\" childpadding=\"15\" height=\"80\"");
    }
    auto* cell = new CVerticalLayoutUI;
    cell->ApplyAttributeList(u"style=\"Buy_Combo\"");
    cell->Add(NewLabel(u"font=\"1114\" padding=\"10,10,0,0\" textcolor=\"#FF4B4B4B\"", ComboTitle(combo)));
    auto* priceRow = new CHorizontalLayoutUI;
    priceRow->Add(NewLabel(u"font=\"1112\" padding=\"10,0,0,0\" width=\"15\" textcolor=\"#FFf96d6f\"", u"￥"));
    priceRow->Add(NewLabel(u"font=\"1120\" textcolor=\"#FFf96d6f\"", combo.price));
    priceRow->Add(NewLabel(u"font=\"1012\" textcolor=\"#FFA0A0A0\" padding=\"6,0,0,0\"",
                           buywnd::PricePerDayText(combo.price, combo.days)));
    cell->Add(priceRow);
    auto* option = new COptionUI;
    // The floating option covers the whole 150 by 80 cell and shares the combo group, so clicking
    // a cell selects it and unselects the others.
    option->ApplyAttributeList(u"style=\"Buy_Combo\" float=\"true\" pos=\"0,0,150,80\" group=\"combo\"");
    cell->Add(option);
    row->Add(cell);
    m_comboOptions.push_back(option);
  }
  if (row) m_pComboList->Add(row);
  // The first plan is selected with its change reported, so Notify records it and shows its
  // amount.
  if (!m_comboOptions.empty()) m_comboOptions.front()->Selected(true, true);
}

void CBuyWnd::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
    // Select-all sets every check with its change reported, so each one also passes through the
    // tick handling below.
    if (sender == m_pChkSelectAll) {
      const bool all = m_pChkSelectAll->IsSelected();
      for (COptionUI* check : m_renewChecks) check->Selected(all, true);
    }
    for (COptionUI* check : m_renewChecks) {
      if (sender == check) OnRenewTicksChanged();
    }
    // A combo counts only once its own option is selected: the group also
    // reports the option it left, in whatever order.
    for (size_t i = 0; i < m_comboOptions.size(); ++i) {
      if (sender == m_comboOptions[i] && m_comboOptions[i]->IsSelected()) {
        m_selectedCombo = static_cast<int>(i);
        ShowAmount();
      }
    }
  } else if (msg.sType == DUI_MSGTYPE_TEXTCHANGED && sender == m_pEdtNumber) {
    OnNumberChanged();
  }
  // Passing every notification on lets the message map route clicks to OnClick.
  WindowImplBase::Notify(msg);
}

void CBuyWnd::OnRenewTicksChanged() {
  int ticked = 0;
  // The ticks are recounted from all checks rather than adjusted by one.
  for (COptionUI* check : m_renewChecks) ticked += check->IsSelected();
  m_pLblSelectNumber->SetText(SelectedCountText(ticked, u"台云手机"));
  m_pLblRenewNumber->SetText(SelectedCountText(ticked, u"台云手机"));
  // The count becomes the order number; zero ticks becomes "1" once OnNumberChanged corrects it.
  m_pEdtNumber->SetText(UK_IntToString(ticked));
  OnNumberChanged();
}

void CBuyWnd::OnNumberChanged() {
  const CString text = m_pEdtNumber->GetText();
  const CString corrected = buywnd::CorrectedNumberText(text);
  // Only a changed text is written back; for example, "250" becomes "200" and m_number becomes
  // 200.
  if (corrected != text) m_pEdtNumber->SetText(corrected);
  m_number = buywnd::LeadingInteger(corrected);
  ShowAmount();
}

void CBuyWnd::ShowAmount() {
  // Nothing changes while no plan is chosen, and a price that is not a number leaves the label as
  // it was.
  if (m_selectedCombo < 0 || m_selectedCombo >= static_cast<int>(m_combos.size())) return;
  if (auto amount = buywnd::AmountText(m_combos[static_cast<size_t>(m_selectedCombo)].price, m_number))
    m_pLblPayMoney->SetText(*amount);
}

void CBuyWnd::OnClick(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  const auto named = [sender](const char16_t* name) { return sender && sender->GetName() == CString(name); };
  if (sender == m_pBtnClose || named(u"Btn_RenewCancel")) {
    Close(IDCANCEL);
  } else if (named(u"Btn_BuyVip")) {
    ShowCaption(kCaptionBuy);
    m_pTabView->SelectItem(kPageCombos);
    m_pTabNumberMode->SelectItem(kNumberBuy);
  } else if (named(u"Btn_BuyAuth")) {
    ShowCaption(kCaptionAuth);
    m_pTabView->SelectItem(kPageAuthCode);
  } else if (named(u"Btn_ComboBack")) {
    // Going back from the plans returns to the page this mode started on.
    m_pTabView->SelectItem(IsRenewMode() ? kPageRenewList : kPageProducts);
  } else if (named(u"Btn_SubmitOrder")) {
    SubmitOrder();
  } else if (named(u"Btn_PayBack") || named(u"Btn_OrderBack")) {
    m_pTabView->SelectItem(kPageCombos);
  } else if (named(u"Btn_PayFinish")) {
    ShowOrderState();
    m_pTabView->SelectItem(kPageOrderState);
  } else if (named(u"Btn_OrderRefresh")) {
    ShowOrderState();
  } else if (named(u"Btn_RenewOK")) {
    // A renewal needs at least one ticked phone before the plans show.
    int ticked = 0;
    for (COptionUI* check : m_renewChecks) ticked += check->IsSelected();
    if (ticked == 0) {
      Prompt(u"续费至少需要选择一台手机");
      return;
    }
    m_pTabNumberMode->SelectItem(kNumberRenew);
    m_pTabView->SelectItem(kPageCombos);
  } else if (named(u"Btn_AuthCancel")) {
    ShowCaption(kCaptionBoth);
    m_pTabView->SelectItem(kPageProducts);
  } else if (named(u"Btn_AuthOK")) {
    RedeemAuthCode();
  }
}

void CBuyWnd::SubmitOrder() {
  // Without a plan that names itself there is nothing to order.
  if (m_combos.empty()) {
    Prompt(kNoPlansText);
    return;
  }
  // A chosen plan without an id counts as none chosen.
  if (m_selectedCombo < 0 || m_selectedCombo >= static_cast<int>(m_combos.size()) ||
      m_combos[static_cast<size_t>(m_selectedCombo)].id.IsEmpty()) {
    Prompt(kNoPlanChosenText);
    return;
  }
  CString phoneIds;
  // The ticked phones' ids are joined by commas in list order; outside renew mode no list was
  // filled, so the text stays empty.
  for (size_t i = 0; i < m_renewChecks.size(); ++i) {
    if (!m_renewChecks[i]->IsSelected()) continue;
    if (!phoneIds.IsEmpty()) phoneIds += u",";
    phoneIds += m_phones[i].id;
  }
  CString qrUrl, orderNo;
  RequestOutcome outcome;
  // Order type 2 is a renewal and 1 a purchase; pay method is 1 when Chk_WeChatPay is selected,
  // else 2. The amount sent is the text the label shows.
  const int placed = ApiAddOrder(qrUrl, orderNo, IsRenewMode() ? u"2" : u"1",
                                 m_combos[static_cast<size_t>(m_selectedCombo)].id, UK_IntToString(m_number),
                                 m_pLblPayMoney->GetText(), phoneIds, m_pChkWeChatPay->IsSelected() ? u"1" : u"2",
                                 outcome);
  // A shortage of devices has its own notice, ahead of the general failure.
  if (placed == kOrderNotEnoughDevices) {
    Prompt(u"可用设备不足，请联系管理员");
    return;
  }
  if (placed != kOrderPlaced) {
    TellFailure(GetHWND(), m_prompt, outcome, kOrderFailedText);
    return;
  }
  const CString path = buywnd::PayQrCodePath(CacheFolder(), orderNo);
  if (path.IsEmpty()) {
    Prompt(kOrderFailedText);
    return;
  }
  // The path is recorded before the download starts, so its result message finds it current.
  // Clearing the picture keeps an earlier order's code off the page.
  m_strOrderNo = orderNo;
  m_strQrPath = path;
  m_pLblPayQRCode->SetBkImage(u"");
  // The worker sends UM_TASK_RESULT with the path, or with an empty text when the download fails.
  StartDownloadFileThread(GetHWND(), UM_TASK_RESULT, qrUrl, path);
  m_pTabView->SelectItem(kPagePayQrCode);
}

void CBuyWnd::ShowOrderState() {
  std::vector<OrderInfo> orders;
  RequestOutcome listed;
  if (!ApiListOrder(orders, listed)) {
    TellFailure(GetHWND(), m_prompt, listed, u"获取订单状态失败");
    return;
  }
  std::vector<ComboInfo> combos;
  // Plans are listed again only to name the order's plan; without a match the label shows a dash.
  ApiListCombo(combos);
  const OrderInfo* order = nullptr;
  for (const OrderInfo& o : orders) {
    // Only the order this window placed is shown; before any order is placed, every label shows a
    // dash.
    if (!m_strOrderNo.IsEmpty() && o.order_no == m_strOrderNo) {
      order = &o;
      break;
    }
  }
  if (!order) {
    for (CControlUI* label : {m_pLblPayState, m_pLblOrderNo, m_pLblCombo, m_pLblNumber, m_pLblMoney, m_pLblCreateTime})
      label->SetText(u"-");
    return;
  }
  const ComboInfo* combo = FirstComboWithId(combos, order->combo_id);
  m_pLblPayState->SetText(OrderStatusText(order->status));
  m_pLblOrderNo->SetText(order->order_no);
  m_pLblCombo->SetText(combo ? ComboTitle(*combo) : CString(u"-"));
  m_pLblNumber->SetText(order->num);
  m_pLblMoney->SetText(order->pay_money);
  m_pLblCreateTime->SetText(order->create_time);
}

void CBuyWnd::RedeemAuthCode() {
  const CString code = m_pEdtAuthCode->GetText();
  if (code.IsEmpty()) {
    Prompt(u"请输入授权码");
    return;
  }
  if (!m_pChkAuthAgreement->IsSelected() || !m_pChkAuthAgreement2->IsSelected()) {
    Prompt(u"请勾同意协议");
    return;
  }
  const RequestOutcome redeemed = ApiApplyPhoneAuthCode(code);
  if (redeemed.ok()) Prompt(u"授权码使用成功");
  else TellFailure(GetHWND(), m_prompt, redeemed, u"授权码使用失败");
}

// Only the current order's picture is shown: a download of an earlier
// order that ends late must not be the code the user pays.
LRESULT CBuyWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) {
  // The message is sent synchronously, so the CString behind wParam lives only for this call; a
  // wParam of 0 carries nothing.
  if (uMsg != UM_TASK_RESULT) return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  bHandled = TRUE;
  if (wParam == 0) return 0;
  const CString& path = *reinterpret_cast<const CString*>(wParam);
  if (path.IsEmpty() || path != m_strQrPath) return 0;
  // Dropping the paint manager's image under this path makes the label load the newly written
  // file.
  m_PaintManager.RemoveImage(path);
  m_pLblPayQRCode->SetBkImage(path);
  return 0;
}

LRESULT CBuyWnd::ResponseDefaultKeyEvent(WPARAM wParam) {
  if (wParam != static_cast<WPARAM>(VK_RETURN)) return WindowImplBase::ResponseDefaultKeyEvent(wParam);
  constexpr const char16_t* kMainButtons[] = {nullptr, u"Btn_SubmitOrder", u"Btn_PayFinish", u"Btn_OrderRefresh",
                                              u"Btn_RenewOK", u"Btn_AuthOK"};
  const int page = m_pTabView->GetCurSel();
  // The products page has no main button, so Enter there is left unhandled; every other page
  // activates its button and reports the key as handled.
  if (page < 0 || page >= static_cast<int>(std::size(kMainButtons)) || !kMainButtons[page]) return 0;
  if (CControlUI* button = m_PaintManager.FindControl(kMainButtons[page])) button->Activate();
  return 1;
}

void ShowBuyWnd(HWND parent, std::vector<tagPhoneInfo> phones) {
  RunModal(new CBuyWnd(std::move(phones)), parent, u"BuyWnd");
}
