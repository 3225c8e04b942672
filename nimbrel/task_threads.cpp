/*
 * Downloads a file on a detached thread, then sends a message to a window with a pointer to a
 * CString holding the saved path, which is empty when the download fails.
 */
#include "task_threads.h"

#include <system_error>
#include <thread>

#include "duilib/win_calls.h"
#include "netfetch.h"

void DownloadFileThread(HWND window, UINT message, CString url, CString path) {
  CString text;
  if (NF_CURL_DownloadFile(url, path)) text = path;
  // text lives on this thread's stack, so the receiver must use the pointer before SendMessage
  // returns. A null window means no report is sent.
  if (window) DuiLib::SendMessage(window, message, reinterpret_cast<WPARAM>(&text), 0);
}

bool StartDownloadFileThread(HWND window, UINT message, const CString& url, const CString& path) {
  try {
    std::thread(DownloadFileThread, window, message, url, path).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}
