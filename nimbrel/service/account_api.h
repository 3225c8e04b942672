// The account requests: SMS code, the two logins, the WeChat QR-code login
// and the account's details. Each runs on the caller's thread, shows nothing
// and returns nonzero on success.
#pragma once

#include "base/cstring.h"
#include "base/wintypes.h"
#include "service_records.h"

BOOL ApiSendVerifyCode(CString phone);
// The same; when the service refuses, `refusal` receives its "msg" (empty
// when no answer in the service's form came).
BOOL ApiSendVerifyCode(CString phone, CString& refusal);

// A successful login stores its token (ApiAuthToken) and its "Api-Auth:"
// header line; a failed one leaves the session as it was.
BOOL ApiLoginByPassword(CString username, CString password);

// How a password login ended. Only the service's own refusal (its failure
// code 0 with a message) is kRefused; no answer, a broken one, a proxy's
// error page or error object, or a success whose token cannot be taken says
// nothing about the credentials and is kUnreachable.
enum class LoginOutcome { kLoggedIn, kRefused, kUnreachable };
BOOL ApiLoginByPassword(CString username, CString password, LoginOutcome& outcome);
BOOL ApiLoginByVerifyCode(CString phone, CString verifycode);

// The address of the QR-code picture (backslashes removed) and the state to
// poll with ApiGetWxPcState.
BOOL ApiGetWxPcQr(CString& qrUrl, CString& state);
// Nonzero once the user has scanned the code; the session then is logged in.
BOOL ApiGetWxPcState(CString state);

BOOL ApiGetUserInfo(AccountInfo& account);
