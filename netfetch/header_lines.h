// Caller header lines turned into a libcurl list.
#pragma once

#include <optional>
#include <vector>

#include "base/cstring.h"
#include "curl_session.h"

namespace netfetch {

// The lines as UTF-8, in order; nullopt when a line holds CR or LF (it could
// smuggle further headers or a second request), or when libcurl runs out of
// memory. An empty vector gives an empty (null) list.
std::optional<HeaderList> BuildHeaderList(const std::vector<CString>& lines);

}  // namespace netfetch
