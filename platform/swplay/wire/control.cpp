/*
 * Builds and reads control messages. EncodeControl writes the JSON on one line, with non-ASCII
 * text left as raw UTF-8, and frames it as a Control message. ParseControl accepts only an object
 * with a text "type". Each reader returns a member only when its JSON type matches and otherwise
 * gives the fallback, so a member of the wrong type never reaches the caller as a value.
 */
#include "swwire/control.h"

#include <memory>

#include "swwire/framing.h"

namespace swwire {

std::string EncodeControl(const Json::Value& message) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Encode(Kind::Control, Json::writeString(builder, message));
}

bool ParseControl(const std::string& payload, Json::Value& message) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (!reader->parse(payload.data(), payload.data() + payload.size(), &message, &errors)) return false;
  // Parsing succeeding is not enough: "[1]", {"type":3} or an object with no "type" all return
  // false.
  return message.isObject() && message.isMember("type") && message["type"].isString();
}

namespace {

// A non-object, such as an array or a string, yields a static null value, so the readers below see
// "no member" and give their fallback.
const Json::Value& Member(const Json::Value& object, const char* key) {
  static const Json::Value kNull;
  return object.isObject() ? object[key] : kNull;
}

}  // namespace

int IntOf(const Json::Value& object, const char* key, int fallback) {
  const Json::Value& v = Member(object, key);
  return v.isInt() ? v.asInt() : fallback;
}

int64_t Int64Of(const Json::Value& object, const char* key, int64_t fallback) {
  const Json::Value& v = Member(object, key);
  // isInt64 also accepts values that would fit an int, so a small "t" of 5 is read as 5.
  return v.isInt64() ? v.asInt64() : fallback;
}

std::string TextOf(const Json::Value& object, const char* key) {
  const Json::Value& v = Member(object, key);
  return v.isString() ? v.asString() : std::string();
}

bool BoolOf(const Json::Value& object, const char* key, bool fallback) {
  const Json::Value& v = Member(object, key);
  return v.isBool() ? v.asBool() : fallback;
}

}  // namespace swwire
