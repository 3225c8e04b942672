// The transfer of one phone preview, over libcurl directly: a conditional
// request naming the tag of the picture already had (If-None-Match), so an
// unchanged picture comes as "304" with no body; a digest of the body as it
// arrives, so one that comes again under a new tag is known too; and a stop
// as soon as the head declares more pixels than may be decoded. Runs on the
// preview's download thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/cstring.h"

struct PreviewTransfer {
  enum class Outcome {
    Arrived,      // a whole body is at the path
    NotModified,  // the server still has the tagged picture; the path is untouched
    TooLarge,     // the head declared too many pixels: stopped, the path untouched
    Failed,       // no answer, an error status, a body over the size bound
  };
  Outcome outcome = Outcome::Failed;
  std::string tag;      // the answer's ETag, empty when it gave none
  uint64_t digest = 0;  // of the body (Arrived)
};

// Downloads the http(s) `url` into `path` (a temporary file beside it,
// renamed into place once whole; the folders are made first), asking only
// for a picture whose tag is not `knownTag` when that is not empty.
PreviewTransfer TransferPreview(const CString& url, const CString& path, const std::string& knownTag);
