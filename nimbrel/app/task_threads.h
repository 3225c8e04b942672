// Detached workers that report to a window with one synchronous message.
#pragma once

#include "base/cstring.h"
#include "base/wintypes.h"

#include "workers/task_message.h"

// Downloads `url` into `path` and sends `message` to `window` (when not
// null) with the path, or an empty text when the download failed. A window
// closed meanwhile gets nothing.
void DownloadFileThread(HWND window, UINT message, CString url, CString path);

// Runs DownloadFileThread on a new detached thread; false when no thread
// could be started.
bool StartDownloadFileThread(HWND window, UINT message, const CString& url, const CString& path);
