// The one message workers send back to the window that started them, and
// the window they send it to. The send is synchronous: the worker blocks
// until the window's thread has handled it, so the text it points to (a
// CString owned by the worker) is valid only during the call.
#pragma once

#include <functional>

#include "base/wintypes.h"

// WM_USER + 1000; wParam: address of a CString, lParam: 0 (a preview's
// report adds its picture there: preview_refresh.h).
inline constexpr UINT UM_TASK_RESULT = 2024;

using MessageSender = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// A receiver of worker messages: a window handle and the kit's synchronous
// send. Tests put a recorder in `send` and need no window.
struct TaskWindow {
  HWND hwnd = nullptr;
  MessageSender send;

  // The window kit's cross-thread SendMessage to `hwnd`.
  static TaskWindow Of(HWND hwnd);
  bool IsNull() const { return hwnd == nullptr || !send; }
};
