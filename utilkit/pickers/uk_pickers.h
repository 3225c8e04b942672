// The folder and file pickers, the only windows the library opens. Both
// give 1 with the chosen path in `out`, or 0 with `out` empty when the user
// cancels or chooses an item that has no path.
#pragma once

#include "base/cstring.h"
#include "base/wintypes.h"
#include "uk_export.h"

// `out` is the chosen folder followed by "/".
UK_API int UK_BrowseForFolder(HWND owner, CString title, CString& out);
// `out` is the chosen file.
UK_API int UK_BrowseForFile(HWND owner, CString title, CString& out);
