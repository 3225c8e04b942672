// Sending requests to the service and reading its answer text without
// parsing. Every request carries a copy of the header lines taken when it is
// sent; the answer is the status line and headers followed by the body, and
// is empty unless all of it arrived. Nothing here throws or shows anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/cstring.h"

// The full address of "api/<Controller>/<action>[?query]".
CString ServiceUrl(const CString& path);

// Largest answer a request takes, headers included. A page of 9,999 phones
// is about 3 MB; every other answer is a record or a short list.
inline constexpr size_t kPhoneListAnswerBytes = 8u << 20;
inline constexpr size_t kServiceAnswerBytes = 1u << 20;

// The whole answer, or empty: a transfer that failed (also part-way, or by
// growing past `maxAnswerBytes`) and an answer holding a NUL byte, which is
// not text, both read as empty.
CString PostService(const CString& path, const CString& body, size_t maxAnswerBytes = kServiceAnswerBytes);
CString GetService(const CString& pathAndQuery, size_t maxAnswerBytes = kServiceAnswerBytes);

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
