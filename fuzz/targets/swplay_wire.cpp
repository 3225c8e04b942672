// The streaming wire as either end receives it: the input is cut into the
// pieces a socket might deliver (its first byte seeds the cut sizes), and
// every whole message is read as the viewer and the phone read them.
#include <string>

#include "fuzz_targets.h"
#include "swwire/control.h"
#include "swwire/framing.h"

namespace {

void ReadControl(const std::string& payload) {
  Json::Value control;
  if (!swwire::ParseControl(payload, control)) return;
  ycfuzz::Require(control.isObject() && control["type"].isString(), "a control message has a text type");
  for (const char* key : {"code", "orientation", "action", "width", "height", "fps", "bitrate", "gop"})
    swwire::IntOf(control, key, -1);
  swwire::Int64Of(control, "t", -1);
  swwire::Int64Of(control, "userId", -1);
  swwire::TextOf(control, "msg");
  swwire::TextOf(control, "sessionId");
  swwire::BoolOf(control, "video");
  // What is read back must frame and parse to the same message.
  Json::Value again;
  swwire::Decoder decoder;
  const std::string framed = swwire::EncodeControl(control);
  decoder.Feed(framed.data(), framed.size());
  swwire::Message m;
  ycfuzz::Require(decoder.Next(m) && swwire::ParseControl(m.payload, again) && again == control,
                  "a control message survives its own encoding");
}

}  // namespace

namespace ycfuzz {

int FuzzSwplayWire(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t step = 1 + data[0] % 64;
  swwire::Decoder decoder;
  size_t consumed = 0;
  for (size_t pos = 1; pos < size; pos += step) {
    const size_t n = std::min(step, size - pos);
    decoder.Feed(reinterpret_cast<const char*>(data + pos), n);
    swwire::Message m;
    while (decoder.Next(m)) {
      consumed += 5 + m.payload.size();
      Require(m.payload.size() + 1 <= swwire::kMaxMessageBytes, "no message beyond the limit");
      if (m.kind == swwire::Kind::Control) ReadControl(m.payload);
    }
    if (decoder.broken()) break;
  }
  Require(consumed <= size - 1, "messages come only from bytes that arrived");
  return 0;
}

}  // namespace ycfuzz
