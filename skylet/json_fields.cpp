/*
 * Parses text with jsoncpp under a nesting cap and reads single members by kind. A missing key, a
 * holder that is not an object or a mismatched type gives an empty string or 0 rather than an
 * exception.
 */
#include "json_fields.h"

#include <json/reader.h>

#include <cstring>
#include <exception>
#include <memory>

namespace skylet {
namespace {

const Json::Value* Member(const Json::Value& object, const char* key) {
  // Arrays and scalars have no members here, so any key read from them counts as absent.
  if (!object.isObject()) return nullptr;
  return object.find(key, key + std::strlen(key));
}

}  // namespace

bool ParseJson(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  builder["stackLimit"] = kJsonDepthLimit;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (const std::exception&) {
    return false;  // the reader throws, rather than fails, on nesting past its limit
  }
}

Json::Value ParseJsonObject(const std::string& text) {
  Json::Value root;
  if (!ParseJson(text, root) || !root.isObject()) return Json::Value();
  return root;
}

std::string TextOf(const Json::Value& object, const char* key) {
  const Json::Value* v = Member(object, key);
  if (!v) return {};
  if (v->isString()) return v->asString();
  if (v->isInt64()) return std::to_string(v->asInt64());
  if (v->isUInt64()) return std::to_string(v->asUInt64());
  // A whole double such as 3.0 already passed isInt64 and reads as "3", so only a fraction like
  // 1.5 reaches this line.
  if (v->isDouble()) return v->asString();
  return {};
}

int64_t IntegerOf(const Json::Value& object, const char* key) {
  const Json::Value* v = Member(object, key);
  // A fractional double, a string of digits and a bool all read as 0.
  if (!v || !v->isInt64()) return 0;
  return v->asInt64();
}

}  // namespace skylet
