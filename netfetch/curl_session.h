// What every Netfetch call needs before and around a libcurl transfer:
// the process-wide initialisation, owned handles and UTF-8 arguments.
#pragma once

#include <string>

#include "base/cstring.h"
#include "curl_ready.h"

namespace netfetch {

// The text as UTF-8 up to its first NUL; empty when it does not convert.
std::string ToUtf8OrEmpty(const CString& text);

}  // namespace netfetch
