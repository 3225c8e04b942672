// How a window shows its notices (mode 0) and questions (mode 4): ShowPrompt
// in the program, a recorder in tests. Returns 1 when accepted.
#pragma once

#include <functional>

#include <base/cstring.h>
#include <base/wintypes.h>

using PromptFunction = std::function<int(HWND parent, int mode, CString text)>;
