// How a request to the service ended, in the terms the windows tell the
// user: done, refused by the service (with its own message), no answer at
// all, an answer that is not the service's, or a login the service no
// longer knows.
#pragma once

#include "base/cstring.h"
#include "base/wintypes.h"

enum class RequestFailure {
  kNone,
  // The service answered in its form with its refusal code 0.
  kRefused,
  // No whole answer came: the network or the service is down.
  kNoAnswer,
  // Something answered, but not the service in its form: a status other
  // than 200, a page that is not its JSON, members of the wrong kind, or a
  // success without what it should carry.
  kBadAnswer,
  // The service answered that it does not know the session.
  kSessionEnded,
};

struct RequestOutcome {
  RequestFailure failure = RequestFailure::kNone;
  // With kRefused: the service's own "msg" (empty when it gave none).
  CString message;

  bool ok() const { return failure == RequestFailure::kNone; }
};

// The BOOL of a request's plain form, with the outcome kept for the caller
// that tells the user.
inline BOOL Reported(RequestOutcome outcome, RequestOutcome& kept) {
  kept = std::move(outcome);
  return kept.ok() ? 1 : 0;
}
