#include "service_fetch.h"

#include "service_transport.h"

RequestOutcome FetchJson(const CString& pathAndQuery, const char16_t* successText, Json::Value& root) {
  const ServiceAnswer answer = GetService(pathAndQuery);
  if (answer.failure != RequestFailure::kNone) return OutcomeOf(answer, false);
  if (successText && !Contains(answer.body, successText)) return OutcomeOf(answer, false);
  if (!ParseServiceJson(answer.body, root)) return {RequestFailure::kBadAnswer, {}};
  // A refusal holds no records, also where no success text is asked for.
  return RefusalIn(root).value_or(RequestOutcome{});
}
