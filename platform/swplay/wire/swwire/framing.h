// The wire format between data sources and phones: each message is a 4-byte
// big-endian length, one kind byte and the payload (length counts the kind
// byte and the payload). Control messages are JSON objects with a "type";
// video carries one H.264 access unit (Annex B); clipboard carries raw bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace swwire {

enum class Kind : uint8_t { Control = 1, Video = 2, Clipboard = 3 };

// Larger messages are a broken peer, not video.
constexpr uint32_t kMaxMessageBytes = 16u << 20;

// Video payload: one flags byte, then the access unit.
constexpr uint8_t kVideoKeyFrame = 0x01;

struct Message {
  Kind kind = Kind::Control;
  std::string payload;
};

std::string Encode(Kind kind, std::string_view payload);
std::string EncodeVideo(bool keyFrame, std::string_view accessUnit);

// Collects bytes as they arrive and yields whole messages.
class Decoder {
 public:
  void Feed(const char* data, size_t size);
  // Next whole message into out; false when none is complete yet.
  bool Next(Message& out);
  // True once the stream held a length or kind that no peer sends.
  bool broken() const { return broken_; }

 private:
  std::string buffer_;
  size_t start_ = 0;
  bool broken_ = false;
};

// Blocking I/O on a connected socket. SendAll gives up on an error or when
// the peer is gone; ReadSome returns what one recv gave (0 at end of stream,
// -1 on error).
bool SendAll(int fd, std::string_view bytes);
long ReadSome(int fd, char* buffer, size_t size);
// What the socket takes of bytes without waiting: the count (0 when it is
// full), or -1 when the connection is broken. Never raises SIGPIPE.
long SendWithoutWaiting(int fd, std::string_view bytes);

}  // namespace swwire
