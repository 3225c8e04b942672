// The UI thread's event loop as the rest of the code sees it: posted tasks
// from any thread (FIFO), window messages by handle, and the synchronous
// cross-thread send of worker threads, which blocks the worker until the UI
// thread has handled the message (also inside nested modal loops) and
// returns 0 at once when the window no longer exists.
#pragma once

#include <base/wintypes.h>

#include <functional>

namespace uicore {

class Window;

// Creates the QApplication when the program has none yet; the thread that
// calls it first becomes the UI thread.
void EnsureApplication();
bool IsUiThread();

// Runs fn on the UI thread after the tasks posted before it. False when no
// UI loop exists (the task is dropped).
bool PostTask(std::function<void()> fn);

// Any thread. 0 when the window does not exist or is destroyed before the
// message is handled.
LRESULT SendMessageTo(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Queues the message; false when the window does not exist.
bool PostMessageTo(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Any thread: whether the handle names a live window.
bool IsWindowHandle(HWND hwnd);
// UI thread only: the window object of a handle, null when destroyed.
Window* WindowFromHandle(HWND hwnd);

// Runs the UI loop until QuitMessageLoop (the viewer's framework thread).
int RunMessageLoop();
void QuitMessageLoop(int code = 0);

// Lets queued events and tasks run (tests, benches): until nothing is left
// or ms have passed.
void ProcessEvents(int ms = 0);

}  // namespace uicore
