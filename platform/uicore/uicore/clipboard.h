// The desktop clipboard's text, the one way every module of the suite
// reaches it. On the thread of a Qt GUI application it goes through
// QClipboard, so the application serves and reads the selection in its own
// event loop (and offscreen it is the process's own clipboard); anywhere
// else it is the X11 CLIPBOARD selection through x11desk's owner thread.
#pragma once

#include <optional>
#include <string>

namespace uicore {

// False when no clipboard could take the text.
bool SetClipboardText(const std::string& utf8);
// Nothing when the clipboard holds no text or cannot be read.
std::optional<std::string> ClipboardText();

}  // namespace uicore
