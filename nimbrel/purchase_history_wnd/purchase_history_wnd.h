// CPurchaseHistoryWnd: the account's orders as cards, in the service's
// order. It only reads; closing gives 2.
#pragma once

#include <vector>

#include "duilib/UIlib.h"
#include "service/service_records.h"

// The window reads from the service only once, in InitWindow, and frees itself in OnFinalMessage.
class CPurchaseHistoryWnd : public DuiLib::WindowImplBase {
 public:
  DUI_DECLARE_MESSAGE_MAP()

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"PurchaseHistoryWnd"; }
  DuiLib::CDuiString GetSkinFile() override { return u"XML_PURCHASE_HISTORY_WND"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;

 private:
  void FillOrderList();

  // Kept in the service's order, which is also the order of the cards.
  std::vector<OrderInfo> m_orders;
  std::vector<ComboInfo> m_combos;
  DuiLib::CControlUI* m_pBtnClose = nullptr;
  // Holds either the cards or the failure text.
  DuiLib::CContainerUI* m_pOrderList = nullptr;
};

void ShowPurchaseHistoryWnd(HWND parent);
