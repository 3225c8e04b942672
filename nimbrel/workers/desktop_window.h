// Top-level windows of any program on the X server, found by their class
// (WM_CLASS) and title (_NET_WM_NAME), also inside a window manager's
// frames. False without a display.
#pragma once

#include <string>

bool DesktopWindowExists(const std::string& className, const std::string& title);
// Raises and focuses the window through the window manager; false when
// there is none.
bool RaiseDesktopWindow(const std::string& className, const std::string& title);
