// libcurl's verbose trace of the relay client: off unless SKYLET_VERBOSE is
// set to a non-empty value, and then written to standard error with the
// values of the credential headers masked. Bodies are never traced.
#pragma once

#include "curl_trace.h"

namespace skylet {

inline void ApplyRelayTrace(CURL* handle) { netfetch::ApplyVerboseTrace(handle, "SKYLET_VERBOSE"); }

using netfetch::MaskCredentialHeaders;

}  // namespace skylet
