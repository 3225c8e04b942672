// A streaming writer of compact JSON text in the service's style (raw UTF-8,
// "/" written "\/"), for answers too large to build as a Json::Value first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cloudsim {

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view text);
  JsonWriter& Int(int64_t value);

  // Shorthands for one member.
  JsonWriter& Member(std::string_view key, std::string_view text) { return Key(key).String(text); }
  JsonWriter& Member(std::string_view key, int64_t value) { return Key(key).Int(value); }

  // Room for `bytes` of text, so a long answer is not copied as it grows.
  void Reserve(size_t bytes) { out_.reserve(bytes); }

  const std::string& text() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  void BeforeValue();
  void Quoted(std::string_view text);

  std::string out_;
  std::vector<bool> first_;  // per open container: no member written yet
  bool after_key_ = false;
};

}  // namespace cloudsim
