/*
 * Frames messages as a 4-byte big-endian length, a kind byte and the payload, and splits them out
 * again incrementally. Decoder keeps one growing buffer with a read offset, Feed appends to it,
 * and Next consumes whole messages from the offset. The send and read helpers wrap the socket
 * calls, retrying on EINTR and never raising SIGPIPE.
 */
#include "swwire/framing.h"

#include <errno.h>
#include <sys/socket.h>

namespace swwire {

namespace {

void PutLength(std::string& out, uint32_t n) {
  out.push_back(static_cast<char>(n >> 24));
  out.push_back(static_cast<char>(n >> 16));
  out.push_back(static_cast<char>(n >> 8));
  out.push_back(static_cast<char>(n));
}

// Kinds 1 to 3 are the Control, Video and Clipboard values of Kind.
bool KnownKind(uint8_t k) { return k >= 1 && k <= 3; }

}  // namespace

std::string Encode(Kind kind, std::string_view payload) {
  std::string out;
  out.reserve(payload.size() + 5);
  // The length counts the kind byte, so "abc" becomes 00 00 00 04, then 01, then the three bytes.
  PutLength(out, static_cast<uint32_t>(payload.size() + 1));
  out.push_back(static_cast<char>(kind));
  out.append(payload);
  return out;
}

std::string EncodeVideo(bool keyFrame, std::string_view accessUnit) {
  std::string out;
  out.reserve(accessUnit.size() + 6);
  // Plus 2 for the kind byte and the flags byte that come before the access unit.
  PutLength(out, static_cast<uint32_t>(accessUnit.size() + 2));
  out.push_back(static_cast<char>(Kind::Video));
  out.push_back(static_cast<char>(keyFrame ? kVideoKeyFrame : 0));
  out.append(accessUnit);
  return out;
}

void Decoder::Feed(const char* data, size_t size) {
  // Once everything is consumed, the buffer restarts empty. Past 1 MiB of consumed bytes it is
  // compacted, so each message does not cost an erase and the buffer does not grow without bound.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > (1u << 20)) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(data, size);
}

bool Decoder::Next(Message& out) {
  // Nothing can be checked before the 4 length bytes and the kind byte are all in.
  if (broken_ || buffer_.size() - start_ < 5) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(buffer_.data() + start_);
  const uint32_t length = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  // broken_ sticks: every later Next returns false, because nothing after a bad header can be
  // framed.
  if (length < 1 || length > kMaxMessageBytes || !KnownKind(p[4])) {
    broken_ = true;
    return false;
  }
  // The whole message spans 4 + length bytes from start_; until they are all in, the header stays
  // unconsumed for the next call.
  if (buffer_.size() - start_ < 4 + size_t(length)) return false;
  out.kind = static_cast<Kind>(p[4]);
  out.payload.assign(buffer_, start_ + 5, length - 1);
  start_ += 4 + size_t(length);
  return true;
}

bool SendAll(int fd, std::string_view bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A return of 0, or any error but EINTR, ends the send as a failure.
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

long SendWithoutWaiting(int fd, std::string_view bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    // A full socket stops the loop with what was taken so far, possibly 0, rather than waiting.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) return -1;
    sent += size_t(n);
  }
  return long(sent);
}

long ReadSome(int fd, char* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, size, 0);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

}  // namespace swwire
