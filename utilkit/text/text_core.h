// The conversions the other Utilkit families share: a CString to its "ANSI"
// (UTF-8) bytes and back, up to the first NUL, malformed units as U+FFFD.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "base/cstring.h"
#include "base/textconv.h"

namespace uk {

std::string CStringToMbcs(const CString& text);
CString MbcsToCString(std::string_view bytes);

// Hands the "ANSI" bytes of `text` (those CStringToMbcs gives) to
// `sink(const char*, size_t)` piece by piece, so that a digest or an encoding
// of a long text makes no copy of the whole. A piece holds up to `kUnits`
// units' worth.
template <size_t kUnits, typename Sink>
void ForEachMbcsPiece(std::u16string_view text, Sink&& sink) {
  char piece[kUnits * 3];
  std::u16string_view rest = text;
  while (!rest.empty()) {
    size_t units = std::min(rest.size(), kUnits);
    // A surrogate pair never straddles two pieces.
    if (units < rest.size() && rest[units - 1] >= 0xD800 && rest[units - 1] <= 0xDBFF) --units;
    size_t read = 0;
    sink(static_cast<const char*>(piece), yc::ToUtf8UntilNul(rest.substr(0, units), piece, read));
    if (read < units) return;  // the text ends at its first NUL
    rest.remove_prefix(units);
  }
}
}  // namespace uk
