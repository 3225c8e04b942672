#include "service_json.h"

#include <json/reader.h>

#include <charconv>
#include <limits>
#include <memory>
#include <string>

#include "base/failure_log.h"
#include "base/textconv.h"

bool ParseServiceJson(const CString& body, Json::Value& root) {
  root = Json::Value();
  std::u16string_view json(body.str());
  const size_t start = json.find_first_not_of(u" \t\r\n");
  if (start == std::u16string_view::npos || !json.substr(start).starts_with(u"{\"code\"")) {
    // No answer at all is a failed transfer, which is logged already.
    if (start != std::u16string_view::npos)
      yc::LogFailure("nimbrel: a service answer (%zu units) is not the service's", json.size());
    return false;
  }
  std::string utf8;
  if (!yc::Utf16ToUtf8(json.substr(start), utf8)) return false;

  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  // The body is the answer: text after it means it is something else.
  builder["failIfExtra"] = true;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    if (reader->parse(utf8.data(), utf8.data() + utf8.size(), &root, &errors)) return true;
    // Its size only: an answer may carry the session's token.
    yc::LogFailure("nimbrel: a service answer (%zu bytes) is not JSON", utf8.size());
  } catch (const std::exception&) {
    yc::LogCaughtException("nimbrel: service answer");
  }
  root = Json::Value();
  return false;
}

const Json::Value& AnswerReader::Fail() {
  ok_ = false;
  return Json::Value::nullSingleton();
}

// Walks "key.key[i][j].key". A null (or missing) member on the way yields
// null; stepping into anything that is not the object or array the path
// expects is a failure.
const Json::Value& AnswerReader::At(std::string_view path) {
  const Json::Value* node = &base_;
  size_t pos = 0;
  while (pos < path.size()) {
    if (path[pos] == '.') {
      ++pos;
    } else if (path[pos] == '[') {
      const size_t close = path.find(']', pos);
      Json::ArrayIndex index = 0;
      if (close == std::string_view::npos ||
          std::from_chars(path.data() + pos + 1, path.data() + close, index).ptr != path.data() + close)
        return Fail();
      if (node->isNull()) return Json::Value::nullSingleton();
      if (!node->isArray()) return Fail();
      node = index < node->size() ? &(*node)[index] : &Json::Value::nullSingleton();
      pos = close + 1;
    } else {
      const size_t end = path.find_first_of(".[", pos);
      const std::string_view key = path.substr(pos, end == std::string_view::npos ? path.size() - pos : end - pos);
      if (node->isNull()) return Json::Value::nullSingleton();
      if (!node->isObject()) return Fail();
      const Json::Value* member = node->find(key.data(), key.data() + key.size());
      node = member ? member : &Json::Value::nullSingleton();
      pos += key.size();
    }
  }
  return *node;
}

CString AnswerReader::Text(std::string_view path) {
  const Json::Value& v = At(path);
  switch (v.type()) {
    case Json::nullValue:
      return CString();
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      v.getString(&begin, &end);
      std::u16string text;
      if (!yc::Utf8ToUtf16(std::string_view(begin, static_cast<size_t>(end - begin)), text)) {
        Fail();
        return CString();
      }
      return CString(std::move(text));
    }
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
      return CString(v.asString());
    default:
      Fail();
      return CString();
  }
}

int64_t AnswerReader::Int64(std::string_view path) {
  const Json::Value& v = At(path);
  switch (v.type()) {
    case Json::nullValue:
      return 0;
    case Json::booleanValue:
      return v.asBool() ? 1 : 0;
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
      if (v.isInt64() || (v.isDouble() && v.asDouble() >= -9223372036854775808.0 && v.asDouble() < 9223372036854775808.0))
        return v.asInt64();
      break;
    default:
      break;
  }
  Fail();
  return 0;
}

int AnswerReader::Int(std::string_view path) {
  const int64_t value = Int64(path);
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    Fail();
    return 0;
  }
  return static_cast<int>(value);
}

CString AnswerReader::Number(std::string_view path) {
  return CString::Formatted(u"%d", Int(path));
}

const Json::Value& AnswerReader::Array(std::string_view path) {
  const Json::Value& v = At(path);
  if (v.isNull()) return Json::Value::nullSingleton();
  if (!v.isArray()) return Fail();
  return v;
}
