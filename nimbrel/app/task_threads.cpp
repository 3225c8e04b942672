/*
 * Adapts the window-handle download to the TaskWindow form and starts it on a detached thread,
 * with the url and path copied into the thread's lambda.
 */
#include "task_threads.h"

#include "workers/detached.h"
#include "workers/preview_refresh.h"

void DownloadFileThread(HWND window, UINT message, CString url, CString path) {
  DownloadFileThread(TaskWindow::Of(window), message, std::move(url), std::move(path));
}

bool StartDownloadFileThread(HWND window, UINT message, const CString& url, const CString& path) {
  return RunDetached([=] { DownloadFileThread(window, message, url, path); });
}
