/*
 * Binds a window handle to the window kit's synchronous cross-thread send.
 */
#include "task_message.h"

#include "duilib/win_calls.h"

TaskWindow TaskWindow::Of(HWND hwnd) {
  return TaskWindow{hwnd, [](HWND h, UINT m, WPARAM w, LPARAM l) { return DuiLib::SendMessage(h, m, w, l); }};
}
