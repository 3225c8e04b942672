/*
 * Converts CString arguments to UTF-8; a failed conversion gives empty text, never partial text.
 */
#include "curl_session.h"

#include "base/textconv.h"

namespace netfetch {

std::string ToUtf8OrEmpty(const CString& text) {
  std::string out;
  if (!yc::Utf16ToUtf8(yc::UntilNul(std::u16string_view(text.str())), out)) out.clear();
  return out;
}

}  // namespace netfetch
