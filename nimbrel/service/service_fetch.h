// Fetching an answer and reading records from it, all or nothing: an answer
// that is refused, is not JSON or has a member of the wrong kind leaves the
// caller's record as it was.
#pragma once

#include <json/value.h>

#include <functional>
#include <optional>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "request_outcome.h"
#include "service_json.h"

// Fetches an answer, checks its success text (when given) and parses it.
RequestOutcome FetchJson(const CString& pathAndQuery, const char16_t* successText, Json::Value& root);

// Reads one record from the answer; `out` is replaced only when `readRecord`
// gives one and every member it read was of the right kind. An answer that
// gives none, or a member of the wrong kind, is kBadAnswer.
template <typename Record>
RequestOutcome FetchRecord(const CString& pathAndQuery, const char16_t* successText, Record& out,
                           const std::function<std::optional<Record>(AnswerReader&)>& readRecord) {
  Json::Value root;
  if (RequestOutcome fetched = FetchJson(pathAndQuery, successText, root); !fetched.ok()) return fetched;
  AnswerReader read(root);
  std::optional<Record> record = readRecord(read);
  if (!record || !read.ok()) return {RequestFailure::kBadAnswer, {}};
  out = std::move(*record);
  return {};
}
