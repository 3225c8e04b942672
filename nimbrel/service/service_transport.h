// Sending requests to the service and reading its answer text without
// parsing. Every request carries a copy of the header lines taken when it is
// sent; the answer is the status line and headers followed by the body, and
// is empty when nothing arrived. Nothing here throws or shows anything.
#pragma once

#include <optional>
#include <string_view>

#include "base/cstring.h"

// The full address of "api/<Controller>/<action>[?query]".
CString ServiceUrl(const CString& path);

// What arrived, also from a transfer that failed part-way; an answer holding
// a NUL byte is not text and reads as empty.
CString PostService(const CString& path, const CString& body);
CString GetService(const CString& pathAndQuery);

// As above, but empty unless the whole answer arrived: for answers whose
// values are taken as they stand (a token cut short must not pass as one).
CString PostServiceWhole(const CString& path, const CString& body);
CString GetServiceWhole(const CString& pathAndQuery);

// `text` ready to stand between the quotes of a JSON string: quote, backslash
// and control characters escaped, everything else unchanged, so ordinary
// values read exactly as they are.
CString JsonEscape(const CString& text);

// `text` ready to stand as a query value: its UTF-8 bytes other than letters,
// digits and "-._~" percent-encoded.
CString QueryEscape(const CString& text);

// The text between "name":" and the next quote, read from the raw answer as
// it stands (no unescaping); nullopt when the member does not occur or its
// closing quote is missing.
std::optional<CString> FindRawMember(const CString& answer, std::u16string_view name);

// Two raw members read in order into their outputs; false when either is
// missing, and an output read before a missing one keeps its value.
bool ReadRawPair(const CString& answer, std::u16string_view firstName, CString& first,
                 std::u16string_view secondName, CString& second);

// The service escapes the slashes of the addresses it sends.
CString WithoutBackslashes(CString text);

inline bool Contains(const CString& answer, const char16_t* fragment) {
  return answer.Find(CString(fragment)) >= 0;
}

// The service's answer to a request whose session it does not know
// ("code":-1 with "msg":"请先登录"): no list in it is the account's.
bool IsSessionRefusal(const CString& answer);
