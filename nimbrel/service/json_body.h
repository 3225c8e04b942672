// The one way a request body is written: a JSON object whose members stand
// in the order given, texts as JSON strings (quotes, backslashes and control
// characters escaped, everything else as it is) and numbers as written.
#pragma once

#include <initializer_list>
#include <string_view>

#include "base/cstring.h"

// A number that goes into a body unquoted; it must be a JSON number.
struct JsonNumber {
  CString text;
};

// True when `text` is a JSON number and nothing more ("19.9", "-1e3").
bool IsJsonNumber(const CString& text);

// `text` ready to stand between the quotes of a JSON string: quote, backslash
// and control characters escaped, everything else unchanged, so ordinary
// values read exactly as they are.
CString JsonEscape(const CString& text);

class BodyMember {
 public:
  BodyMember(std::u16string_view name, const CString& text) : name_(name), value_(text), quoted_(true) {}
  BodyMember(std::u16string_view name, const JsonNumber& number) : name_(name), value_(number.text), quoted_(false) {}

 private:
  friend CString JsonBody(std::initializer_list<BodyMember> members);
  std::u16string_view name_;
  CString value_;
  bool quoted_;
};

// {"name":"value",...} on one line, without blanks. The callers check a
// JsonNumber before: its text goes in unchanged.
CString JsonBody(std::initializer_list<BodyMember> members);
