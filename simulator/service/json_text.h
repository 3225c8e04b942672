// JSON text as the service writes and reads it: answers are compact, keep
// non-ASCII characters raw and escape slashes; request bodies are parsed strictly.
#pragma once

#include <json/json.h>

#include <string>

namespace cloudsim {

// Compact UTF-8 text; "/" is written "\/" as the real service does.
std::string WriteJson(const Json::Value& value);

// Strict parse of a whole text (trailing white space allowed).
bool ParseJson(const std::string& text, Json::Value& out);

}  // namespace cloudsim
