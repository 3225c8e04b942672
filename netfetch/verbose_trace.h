// libcurl's verbose trace, on request only and with credentials masked.
#pragma once

#include <string>
#include <string_view>

#include "curl_session.h"

namespace netfetch {

// Switches the trace on for this handle when NETFETCH_VERBOSE is set to a
// non-empty value. The trace goes to standard error.
void ApplyVerboseTrace(CURL* handle);

// A header block with the values of Access-Token, Api-Auth and Authorization
// replaced by "***"; every other byte is kept.
std::string MaskCredentialHeaders(std::string_view block);

}  // namespace netfetch
