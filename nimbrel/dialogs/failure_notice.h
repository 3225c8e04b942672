// How every window tells the user why a request to the service failed: the
// service's own message when it gave one, that the network failed, that the
// login has expired, or else what the window could not do. A list that
// could not be fetched says it in place of its rows, so a failure never
// looks like an account without data.
#pragma once

#include <base/cstring.h>
#include <base/wintypes.h>

#include "prompt_function.h"
#include "service/request_outcome.h"

namespace DuiLib {
class CContainerUI;
}

inline constexpr char16_t kNetworkFailureText[] = u"网络连接异常，请检查网络后重试";
inline constexpr char16_t kSessionEndedText[] = u"登录已失效，请重新登录";

// What the user is told of a failed request; `actionFailed` ("修改失败")
// when the service did not say why (a refusal without a message, or an
// answer that is not the service's).
CString FailureText(const RequestOutcome& outcome, const CString& actionFailed);

// Tells the user over `window` why its request failed (nothing when it did
// not fail). An ended session is told once, by whichever window meets it
// first; then `window` and the dialogs under it close (the main window,
// which has no owner, stays and takes the user back to the login window). A
// window not shown yet (one still in InitWindow) tells once the loop runs,
// after it shows. Returns true when the session ended.
bool TellFailure(HWND window, const PromptFunction& prompt, const RequestOutcome& outcome,
                 const CString& actionFailed);

// Empties `list` and puts the failure's text in it as one centred grey
// line; an ended session is told and ends as TellFailure does.
void ShowListFailure(DuiLib::CContainerUI* list, HWND window, const PromptFunction& prompt,
                     const RequestOutcome& outcome, const CString& fetchFailed);

// The main window's part of an ended session: the notice, unless a dialog
// has told it already.
void TellSessionEnded(HWND window, const PromptFunction& prompt);
