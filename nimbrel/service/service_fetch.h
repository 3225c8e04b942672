// Fetching an answer and reading records from it, all or nothing: an answer
// that is refused, is not JSON or has a member of the wrong kind leaves the
// caller's record as it was.
#pragma once

#include <json/value.h>

#include <functional>
#include <optional>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "service_json.h"

// Fetches an answer, checks its success text (when given) and parses it.
bool FetchJson(const CString& pathAndQuery, const char16_t* successText, Json::Value& root);

// Reads one record from the answer; `out` is replaced only when `readRecord`
// gives one and every member it read was of the right kind.
template <typename Record>
BOOL FetchRecord(const CString& pathAndQuery, const char16_t* successText, Record& out,
                 const std::function<std::optional<Record>(AnswerReader&)>& readRecord) {
  Json::Value root;
  if (!FetchJson(pathAndQuery, successText, root)) return 0;
  AnswerReader read(root);
  std::optional<Record> fetched = readRecord(read);
  if (!fetched || !read.ok()) return 0;
  out = std::move(*fetched);
  return 1;
}
