// Placing an order, sharing a phone (directly, by a code, and redeeming
// another account's code), withdrawing a share and asking for the newest
// client version. Each runs on the caller's thread and shows nothing; the
// forms that take a RequestOutcome (or return one) say how a failure came
// about, for the windows that tell the user.
#pragma once

#include "base/cstring.h"
#include "base/wintypes.h"
#include "request_outcome.h"

// Results of ApiAddOrder.
inline constexpr int kOrderFailed = 0;
inline constexpr int kOrderPlaced = 1;
inline constexpr int kOrderNotEnoughDevices = 2;

// Places an order; on kOrderPlaced, qrUrl is the payment QR picture's address
// and orderNo the order's number. payMoney must be a JSON number ("19.9");
// anything else is refused without a request.
int ApiAddOrder(CString& qrUrl, CString& orderNo, CString typeId, CString comboId, CString num, CString payMoney,
                CString phoneIds, CString payTypeId);
int ApiAddOrder(CString& qrUrl, CString& orderNo, CString typeId, CString comboId, CString num, CString payMoney,
                CString phoneIds, CString payTypeId, RequestOutcome& outcome);

BOOL ApiCancelPhoneAuthCode(CString authCode);
BOOL ApiCancelPhoneAuthCode(CString authCode, RequestOutcome& outcome);
BOOL ApiCancelPhoneAuth(CString authPhoneId);
BOOL ApiCancelPhoneAuth(CString authPhoneId, RequestOutcome& outcome);

// Shares the phone for `days` with the account `accountId`, or makes a code
// another account redeems for it.
RequestOutcome ApiApplyPhoneAuth(CString phoneId, CString days, CString accountId);
RequestOutcome ApiAddPhoneAuthCode(CString phoneId, CString days);
// Redeems another account's code: its phone is shared with this account.
RequestOutcome ApiApplyPhoneAuthCode(CString authCode);

// The newest client version; empty when it cannot be learned.
CString ApiListUpgrade();
