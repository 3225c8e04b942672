// libcurl's verbose trace of the relay client: off unless SKYLET_VERBOSE is
// set to a non-empty value, and then written to standard error with the
// values of the credential headers masked. Bodies are never traced.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace skylet {

void ApplyRelayTrace(CURL* handle);

// A header block with the values of Access-Token, Api-Auth and Authorization
// (any case) replaced by "***"; every other byte is kept.
std::string MaskCredentialHeaders(std::string_view block);

}  // namespace skylet
