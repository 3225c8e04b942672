// The desktop clipboard's text (the X11 CLIPBOARD selection), as UTF-8.
#pragma once

#include <optional>
#include <string>

namespace skylet {

// Nothing when the clipboard holds no text or its owner does not answer.
std::optional<std::string> ClipboardText();

}  // namespace skylet
