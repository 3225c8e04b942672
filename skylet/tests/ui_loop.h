// Runs a test body on the viewer's UI thread, inside the loop of a
// framework thread as the viewer runs, with the viewer's skin and control
// factory started once per process.
#pragma once

#include <functional>

namespace skylettest {

// Returns when the body has run and the loop has ended.
void RunOnUiThread(const std::function<void()>& body);

// Lets posted tasks and events run for about `ms` milliseconds.
void Pump(int ms = 50);

}  // namespace skylettest
