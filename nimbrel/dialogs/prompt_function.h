// How a window shows its notices (kPromptOk) and questions (kPromptYesNo):
// ShowPrompt in the program, a recorder in tests. Returns DuiLib::IDOK when
// accepted.
#pragma once

#include <functional>

#include <base/cstring.h>
#include <base/wintypes.h>

using PromptFunction = std::function<int(HWND parent, int mode, CString text)>;
