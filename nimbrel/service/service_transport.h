// Sending requests to the service and taking its answer. Every request
// carries a copy of the header lines taken when it is sent; what comes back
// is the body of a whole answer with status 200, or why there is none.
// Nothing here throws or shows anything.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <optional>

#include "base/cstring.h"
#include "request_outcome.h"

// The full address of "api/<Controller>/<action>[?query]".
CString ServiceUrl(const CString& path);

// Largest answer body a request takes. A page of 9,999 phones is about
// 3 MB; every other answer is a record or a short list.
inline constexpr size_t kPhoneListAnswerBytes = 8u << 20;
inline constexpr size_t kServiceAnswerBytes = 1u << 20;

// What one request brought back.
struct ServiceAnswer {
  // kNone with a whole 200 answer; kNoAnswer when the transfer failed (also
  // part-way, or by growing past its bound); kBadAnswer for another status
  // or a body holding a NUL byte, which is not text; kSessionEnded when the
  // service said it does not know the session.
  RequestFailure failure = RequestFailure::kNone;
  // The answer's body; empty unless failure is kNone.
  CString body;
};

ServiceAnswer PostService(const CString& path, const CString& body, size_t maxAnswerBytes = kServiceAnswerBytes);
ServiceAnswer GetService(const CString& pathAndQuery, size_t maxAnswerBytes = kServiceAnswerBytes);

// How a request ended once its caller has read the answer: `succeeded`
// when the answer said what the request wanted. Otherwise a failed
// transfer stays what it was; an answer in the service's form with its
// refusal code 0 is kRefused with its "msg" (a text, or none); anything
// else is kBadAnswer.
RequestOutcome OutcomeOf(const ServiceAnswer& answer, bool succeeded);
// The service's refusal held by a parsed answer: kRefused with its "msg"
// when its "code" is 0.
std::optional<RequestOutcome> RefusalIn(const Json::Value& root);

// An action whose answer's body holds `successText` when it was done.
RequestOutcome PostAction(const CString& path, const CString& body, const char16_t* successText);
RequestOutcome GetAction(const CString& pathAndQuery, const char16_t* successText);

// `text` ready to stand as a query value: its UTF-8 bytes other than letters,
// digits and "-._~" percent-encoded.
CString QueryEscape(const CString& text);

// The service escapes the slashes of the addresses it sends.
CString WithoutBackslashes(CString text);

inline bool Contains(const CString& body, const char16_t* fragment) {
  return body.Find(CString(fragment)) >= 0;
}
