// The conversions the other Utilkit families share: a CString to its "ANSI"
// (UTF-8) bytes and back, up to the first NUL, malformed units as U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "base/cstring.h"

namespace uk {

std::string CStringToMbcs(const CString& text);
CString MbcsToCString(std::string_view bytes);

}  // namespace uk
