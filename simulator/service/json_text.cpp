#include "json_text.h"

#include <memory>
#include <sstream>

namespace cloudsim {

std::string WriteJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  const std::string plain = Json::writeString(builder, value);
  std::string out;
  out.reserve(plain.size() + plain.size() / 16);
  // A slash can only stand inside a string in JSON text, so escaping every
  // one keeps the text valid.
  for (char c : plain) {
    if (c == '/') out += '\\';
    out += c;
  }
  return out;
}

bool ParseJson(const std::string& text, Json::Value& out) {
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  Json::Value parsed;
  if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errors)) return false;
  out = std::move(parsed);
  return true;
}

}  // namespace cloudsim
