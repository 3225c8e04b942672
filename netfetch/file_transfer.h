// The length probe and the download of a URL into a file, shared by the
// synchronous and the background download.
#pragma once

#include <cstddef>
#include <functional>

#include "base/cstring.h"

namespace netfetch {

// Length announced by a HEAD request (redirects not followed): 0 on failure,
// -1 when the answer announces none. The answer's headers go to standard
// output.
double ProbeContentLength(const CString& url);

// Called with the size of each block as it is written.
using BlockCounter = std::function<void(size_t bytes)>;

// Downloads an http(s) URL (redirects followed, http(s) only) into a
// temporary file beside `path` and renames it over `path` only when the
// transfer completed with a status below 400; otherwise `path` is untouched.
// The folders of `path` are created first. "\" counts as a separator. A body
// of more than `maxBytes` fails the download (0: no limit), and so does one
// that moves less than 1 KiB a second for `stallSeconds`: a server dripping
// a byte at a time holds no download for longer.
inline constexpr long kDownloadStallSeconds = 30;
bool DownloadToFile(const CString& url, const CString& path, const BlockCounter& countBlock,
                    size_t maxBytes = 0, long stallSeconds = kDownloadStallSeconds);

}  // namespace netfetch
