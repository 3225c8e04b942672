// Window texts are wide; the viewer's own texts (arguments, phone codes,
// notifications) are UTF-8.
#pragma once

#include <string>

namespace skylet {

// Malformed bytes show as U+FFFD.
std::wstring Wide(const std::string& utf8);
std::string Narrow(const std::wstring& text);

}  // namespace skylet
