// Placing an order, withdrawing a phone's authorization and asking for the
// newest client version. Each runs on the caller's thread and shows nothing.
#pragma once

#include "base/cstring.h"
#include "base/wintypes.h"

// Results of ApiAddOrder.
inline constexpr int kOrderFailed = 0;
inline constexpr int kOrderPlaced = 1;
inline constexpr int kOrderNotEnoughDevices = 2;

// Places an order; on kOrderPlaced, qrUrl is the payment QR picture's address
// and orderNo the order's number. payMoney must be a JSON number ("19.9");
// anything else is refused without a request.
int ApiAddOrder(CString& qrUrl, CString& orderNo, CString typeId, CString comboId, CString num, CString payMoney,
                CString phoneIds, CString payTypeId);

BOOL ApiCancelPhoneAuthCode(CString authCode);
BOOL ApiCancelPhoneAuth(CString authPhoneId);

// The newest client version; empty when it cannot be learned.
CString ApiListUpgrade();
