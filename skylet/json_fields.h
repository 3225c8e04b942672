// Type-checked reading of JSON objects that come from outside (the argument
// text, the stream's play information): a wrong kind reads as empty or 0,
// never as a crash.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace skylet {

// Nesting deeper than this is refused as malformed.
constexpr int kJsonDepthLimit = 1000;

// Any JSON value; false (and no throw) when the text is not JSON or nests
// deeper than kJsonDepthLimit. Comments are allowed.
bool ParseJson(const std::string& text, Json::Value& root);

// The object, or null when the text is not JSON or its root is not an object.
// Comments are allowed.
Json::Value ParseJsonObject(const std::string& text);

// A string as it is, a number as its decimal text, anything else (a missing
// key, another kind, a holder that is not an object) as the empty text.
std::string TextOf(const Json::Value& object, const char* key);

// A whole number, 0 for anything else.
int64_t IntegerOf(const Json::Value& object, const char* key);

}  // namespace skylet
