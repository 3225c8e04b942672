// Control messages: one JSON object each, read with type checks so that a
// peer's malformed message is ignored rather than trusted.
#pragma once

#include <json/json.h>

#include <string>

namespace swwire {

// Message types, client to phone.
inline constexpr const char* kLogin = "login";
inline constexpr const char* kLevel = "level";
inline constexpr const char* kTouch = "touch";
inline constexpr const char* kKey = "key";
inline constexpr const char* kPing = "ping";
inline constexpr const char* kKeyFrameRequest = "keyframe";
// Phone to client.
inline constexpr const char* kLoginResult = "loginResult";
inline constexpr const char* kRotation = "rotation";
inline constexpr const char* kPong = "pong";
inline constexpr const char* kKicked = "kicked";
inline constexpr const char* kClipboardResult = "clipboardResult";

// Login results and kick reasons sent by phones.
constexpr int kLoginOk = 0;
constexpr int kLoginRefused = 1;
constexpr int kKickedByOtherClient = 1;
constexpr int kKickedByAdmin = 2;

// The framed bytes of one control message.
std::string EncodeControl(const Json::Value& message);
// A payload that is a JSON object with a text "type"; false otherwise.
bool ParseControl(const std::string& payload, Json::Value& message);

int IntOf(const Json::Value& object, const char* key, int fallback = 0);
int64_t Int64Of(const Json::Value& object, const char* key, int64_t fallback = 0);
std::string TextOf(const Json::Value& object, const char* key);
bool BoolOf(const Json::Value& object, const char* key, bool fallback = false);

}  // namespace swwire
