/*
 * Shows the account's orders when the window opens. InitWindow fetches the plans and then the
 * orders. On success FillOrderList builds one card per order in the order fetched; on failure
 * ShowListFailure puts the failure text into the list instead. Each card is a header followed by
 * four caption/value rows. The plan name is looked up by combo_id, and an order with no matching
 * plan shows "-".
 */
#include "purchase_history_wnd.h"

#include "failure_notice.h"
#include "modal_dialogs.h"
#include "service/list_api.h"
#include "service/order_texts.h"

using namespace DuiLib;

namespace {

constexpr char16_t kCaptionCell[] =
    u"font=\"1014\" width=\"100\" height=\"20\" textcolor=\"#FFA0A0A0\"";
// Same as a caption cell but indented 15 pixels, for the first caption of each row.
constexpr char16_t kFirstCaptionCell[] =
    u"font=\"1014\" width=\"100\" height=\"20\" textcolor=\"#FFA0A0A0\" padding=\"15,0,0,0\"";

CLabelUI* NewTextLabel(const char16_t* attributes, const CString& text) {
  auto* label = new CLabelUI;
  label->ApplyAttributeList(attributes);
  label->SetText(text);
  return label;
}

CLabelUI* ValueCell(const CString& text, int width) {
  CLabelUI* label = NewTextLabel(u"font=\"1014\" height=\"20\"", text);
  label->SetFixedWidth(width);
  return label;
}

// A row of the card: a caption and its value, and optionally a second pair.
CHorizontalLayoutUI* CardRow(const CString& caption, const CString& value, const CString& caption2 = {},
                             const CString& value2 = {}) {
  // The first value cell is 256 wide and the second 150. An empty second caption drops its value
  // as well.
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(25);
  row->Add(NewTextLabel(kFirstCaptionCell, caption));
  row->Add(ValueCell(value, 256));
  if (!caption2.IsEmpty()) {
    row->Add(NewTextLabel(kCaptionCell, caption2));
    row->Add(ValueCell(value2, 150));
  }
  return row;
}

}  // namespace

DUI_BEGIN_MESSAGE_MAP(CPurchaseHistoryWnd, WindowImplBase)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, OnClick)
DUI_END_MESSAGE_MAP()

void CPurchaseHistoryWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

void CPurchaseHistoryWnd::InitWindow() {
  DuiLib::SetWindowText(GetHWND(), u"购买记录");
  m_pBtnClose = m_PaintManager.FindControl(u"Btn_Close");
  m_pOrderList = static_cast<CContainerUI*>(m_PaintManager.FindControl(u"VL_OrderList"));
  // Plans are fetched first so that FillOrderList can name each order's plan.
  ApiListCombo(m_combos);
  RequestOutcome listed;
  if (ApiListOrder(m_orders, listed))
    FillOrderList();
  else
    ShowListFailure(m_pOrderList, GetHWND(), ShowPrompt, listed, u"获取购买记录失败");
}

void CPurchaseHistoryWnd::FillOrderList() {
  m_pOrderList->RemoveAll();
  for (const OrderInfo& order : m_orders) {
    // When ids repeat, the last plan with that id names the order.
    const ComboInfo* combo = LastComboWithId(m_combos, order.combo_id);
    auto* card = new CVerticalLayoutUI;
    card->SetFixedWidth(630);
    // 162 holds the 36-pixel header, the 17-pixel top padding and four 25-pixel rows, which total
    // 153.
    card->SetFixedHeight(162);
    auto* header = new CHorizontalLayoutUI;
    header->ApplyAttributeList(u"height=\"36\" bkcolor=\"#FFEFEFEF\"");
    header->Add(NewTextLabel(u"font=\"1014\" padding=\"16,0,0,0\"", u"订单信息"));
    card->Add(header);
    CHorizontalLayoutUI* first = CardRow(u"订单号", order.order_no, u"云手机", u"-");
    first->ApplyAttributeList(u"padding=\"0,17,0,0\"");
    card->Add(first);
    card->Add(CardRow(u"套餐", combo ? ComboTitle(*combo) : CString(u"-"), u"状态", OrderStatusText(order.status)));
    // A count of "2" reads "x2".
    card->Add(CardRow(u"金额", order.pay_money, u"购买数量", u"x" + order.num));
    card->Add(CardRow(u"创建时间", order.create_time));
    m_pOrderList->Add(card);
  }
}

void CPurchaseHistoryWnd::OnClick(TNotifyUI& msg) {
  if (msg.pSender == m_pBtnClose) Close(IDCANCEL);
}

void ShowPurchaseHistoryWnd(HWND parent) {
  RunModal(new CPurchaseHistoryWnd, parent, u"PurchaseHistoryWnd");
}
