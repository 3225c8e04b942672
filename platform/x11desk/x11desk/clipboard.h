// The desktop clipboard: the X11 CLIPBOARD selection as UTF-8 text
// (UTF8_STRING). A text set here is served by an owner thread of this
// process until another client takes the selection or the process ends.
#pragma once

#include <optional>
#include <string>

namespace x11desk {

// Takes the CLIPBOARD selection with the text; false without an X server or
// when the server did not give the selection.
bool SetClipboardText(const std::string& utf8);

// The clipboard's text; nothing when the clipboard holds no text, there is
// no X server or the owner does not answer within a second.
std::optional<std::string> ClipboardText();

}  // namespace x11desk
