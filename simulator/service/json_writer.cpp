/*
 * Appends compact JSON to one string as calls arrive. first_ holds one flag per open object or
 * array, and after_key_ marks that a key was just written. BeforeValue uses both to place commas,
 * so callers only nest Begin/End and Key/value calls in order.
 */
#include "json_writer.h"

#include <charconv>
#include <cstdio>

namespace cloudsim {

void JsonWriter::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    // In [1,2] the first Int finds the flag true and writes no comma, the second finds it false
    // and writes one; a value right after Key never gets one.
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
}

// Plain characters go out in runs: a list of 100,000 phones is mostly them.
void JsonWriter::Quoted(std::string_view text) {
  out_ += '"';
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '"' && c != '\\' && c != '/' && static_cast<unsigned char>(c) >= 0x20) continue;
    out_.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '/': out_ += "\\/"; break;
      case '\b': out_ += "\\b"; break;
      case '\f': out_ += "\\f"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default: {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
        out_ += escaped;
      }
    }
  }
  out_.append(text.data() + plain, text.size() - plain);
  out_ += '"';
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  out_ += '}';
  first_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  out_ += ']';
  first_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  BeforeValue();
  Quoted(key);
  out_ += ':';
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  Quoted(text);
  return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
  BeforeValue();
  // 24 bytes hold any int64, which needs at most 20 characters.
  char digits[24];
  out_.append(digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
  return *this;
}

}  // namespace cloudsim
