// Parsing the service's answers and reading their members by path, written
// as the answers are described: "data.list[0].id". Every read checks the
// JSON kind of each member on its way, so an answer of the wrong shape fails
// the request instead of throwing or being read as something else.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string_view>

#include "base/cstring.h"

// Parses an answer's body, which is the service's JSON object: it starts
// with {"code" (blanks before it and after the object aside). False for
// anything else, also for a page that merely holds such an object.
bool ParseServiceJson(const CString& body, Json::Value& root);

// Reads members below one JSON value. A missing member or null reads as
// empty text, "0" or 0; a member of the wrong kind reads the same but makes
// ok() false for good.
class AnswerReader {
 public:
  explicit AnswerReader(const Json::Value& base) : base_(base) {}

  // Text as jsoncpp prints it: a string as it is, an integer in decimal, a
  // fraction with 17 significant digits, true/false. Objects and arrays fail.
  CString Text(std::string_view path);
  // An integer (from an integer, an integral-range fraction or a boolean) as
  // decimal text. Text, objects, arrays and values beyond 32 bits fail.
  CString Number(std::string_view path);
  int Int(std::string_view path);
  int64_t Int64(std::string_view path);
  // An array; a missing member reads as an empty one, any other kind fails.
  const Json::Value& Array(std::string_view path);

  // True when the member exists and is not null.
  bool Has(std::string_view path) { return !At(path).isNull(); }

  bool ok() const { return ok_; }

 private:
  const Json::Value& At(std::string_view path);
  const Json::Value& Fail();

  const Json::Value& base_;
  bool ok_ = true;
};
