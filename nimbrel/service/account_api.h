// The account requests: SMS code, the two logins, the WeChat QR-code login,
// the account's details and the changes the personal centre makes. Each
// runs on the caller's thread and shows nothing; the forms that take a
// RequestOutcome (or return one) say how a failure came about, for the
// windows that tell the user.
#pragma once

#include "base/cstring.h"
#include "base/wintypes.h"
#include "request_outcome.h"
#include "service_records.h"

BOOL ApiSendVerifyCode(CString phone);
BOOL ApiSendVerifyCode(CString phone, RequestOutcome& outcome);

// A successful login stores its token (ApiAuthToken) and its "Api-Auth:"
// header line; a failed one leaves the session as it was. The answer is
// read from its body alone, which must be the service's JSON with status
// 200. Only the service's own refusal (its code 0) is kRefused: no answer,
// a proxy's page or error object, or a success whose token cannot be taken
// says nothing about the credentials.
BOOL ApiLoginByPassword(CString username, CString password);
BOOL ApiLoginByPassword(CString username, CString password, RequestOutcome& outcome);
BOOL ApiLoginByVerifyCode(CString phone, CString verifycode);
BOOL ApiLoginByVerifyCode(CString phone, CString verifycode, RequestOutcome& outcome);

// The address of the QR-code picture (backslashes removed) and the state to
// poll with ApiGetWxPcState.
BOOL ApiGetWxPcQr(CString& qrUrl, CString& state);
// Nonzero once the user has scanned the code; the session then is logged in.
BOOL ApiGetWxPcState(CString state);

BOOL ApiGetUserInfo(AccountInfo& account);
BOOL ApiGetUserInfo(AccountInfo& account, RequestOutcome& outcome);

RequestOutcome ApiUpdateUser(CString nickname);
RequestOutcome ApiSetPassword(CString password, CString verifycode);
// `numberTaken` is set when the service refuses because another account
// holds the number.
RequestOutcome ApiBindPhone(CString phone, CString verifycode, bool& numberTaken);
