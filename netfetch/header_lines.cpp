/*
 * Appends each line to a libcurl list owned by HeaderList, so an early return frees the lines
 * already added.
 */
#include "header_lines.h"

namespace netfetch {

std::optional<HeaderList> BuildHeaderList(const std::vector<CString>& lines) {
  HeaderList list;
  for (const CString& line : lines) {
    if (line.str().find_first_of(u"\r\n") != std::u16string::npos) return std::nullopt;
    curl_slist* grown = curl_slist_append(list.get(), ToUtf8OrEmpty(line).c_str());
    if (!grown) return std::nullopt;
    // Release first: grown heads the same chain, so reset alone would free the nodes just kept.
    list.release();
    list.reset(grown);
  }
  return list;
}

}  // namespace netfetch
