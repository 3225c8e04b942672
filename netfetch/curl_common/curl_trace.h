// libcurl's verbose trace, on request only and with credentials masked.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace netfetch {

// Switches the trace on for this handle when the environment variable named
// `switchVariable` is set to a non-empty value. The trace goes to standard
// error; bodies are never traced.
void ApplyVerboseTrace(CURL* handle, const char* switchVariable);

// A header block with the values of Access-Token, Api-Auth and Authorization
// (any case) replaced by "***"; every other byte is kept.
std::string MaskCredentialHeaders(std::string_view block);

}  // namespace netfetch
