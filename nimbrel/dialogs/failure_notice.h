// What a window says when the service could not be reached: the common text,
// and a list that shows it in place of rows it could not fetch, so that a
// failure never looks like an account without data.
#pragma once

#include <base/cstring.h>

namespace DuiLib {
class CContainerUI;
}

inline constexpr char16_t kNetworkFailureText[] = u"网络连接异常，请检查网络后重试";

// Empties `list` and puts `text` in it as one centred grey line.
void ShowListFailure(DuiLib::CContainerUI* list, const CString& text = kNetworkFailureText);
