// The framing shared by data sources and phones, and the packet queue
// between the session and the decoder.
#include <gtest/gtest.h>

#include "../src/packet_queue.h"
#include "swwire/control.h"
#include "swwire/framing.h"

namespace {

// Three messages fed in chunks of 1 byte, 3 bytes and all at once must come out the same, so a
// header or payload may arrive split across feeds.
TEST(Framing, MessagesComeOutWholeWhateverTheChunks) {
  const std::string stream = swwire::Encode(swwire::Kind::Clipboard, "abc") +
                             swwire::EncodeVideo(true, std::string_view("\x00\x01", 2)) +
                             swwire::Encode(swwire::Kind::Control, "{}");
  for (size_t chunk : {size_t(1), size_t(3), stream.size()}) {
    swwire::Decoder decoder;
    std::vector<swwire::Message> out;
    for (size_t i = 0; i < stream.size(); i += chunk) {
      decoder.Feed(stream.data() + i, std::min(chunk, stream.size() - i));
      swwire::Message m;
      while (decoder.Next(m)) out.push_back(m);
    }
    ASSERT_EQ(out.size(), 3u) << chunk;
    EXPECT_EQ(out[0].kind, swwire::Kind::Clipboard);
    EXPECT_EQ(out[0].payload, "abc");
    EXPECT_EQ(out[1].kind, swwire::Kind::Video);
    // The video payload is the flags byte, 0x01 for a key frame, followed by the access unit.
    EXPECT_EQ(out[1].payload, std::string("\x01\x00\x01", 3));
    EXPECT_EQ(out[2].payload, "{}");
    EXPECT_FALSE(decoder.broken());
  }
}

// Each header is a 4-byte big-endian length and a kind byte. The lengths are 0, then 0x7f000000,
// beyond the 16 MiB limit, then 2 with kind 9, and each breaks the decoder before any message is
// yielded.
TEST(Framing, ForeignBytesBreakTheStream) {
  const std::string cases[] = {
      std::string("\x00\x00\x00\x00\x01", 5),   // empty message without a kind
      std::string("\x7f\x00\x00\x00\x01", 5),   // far beyond the size limit
      std::string("\x00\x00\x00\x02\x09x", 6),  // unknown kind
  };
  for (const std::string& bytes : cases) {
    swwire::Decoder decoder;
    decoder.Feed(bytes.data(), bytes.size());
    swwire::Message m;
    EXPECT_FALSE(decoder.Next(m));
    EXPECT_TRUE(decoder.broken());
  }
}

TEST(Framing, ControlMessagesAreTypeChecked) {
  Json::Value v;
  EXPECT_TRUE(swwire::ParseControl(R"({"type":"ping","t":5})", v));
  EXPECT_EQ(swwire::Int64Of(v, "t"), 5);
  EXPECT_EQ(swwire::IntOf(v, "type", -3), -3) << "text read as a number";
  EXPECT_EQ(swwire::TextOf(v, "t"), "") << "number read as text";
  // Rejected inputs are empty text, a non-object, a numeric type, a missing type and truncated
  // JSON.
  for (const char* bad : {"", "[1]", "{\"type\":3}", "{\"kind\":\"ping\"}", "{\"type\":"}) {
    EXPECT_FALSE(swwire::ParseControl(bad, v)) << bad;
  }
  // A member read on a non-object gives the fallback.
  EXPECT_EQ(swwire::IntOf(Json::Value(Json::arrayValue), "x", 7), 7);
}

using Next = swplay::PacketQueue::Next;

// A key frame makes the packets queued before it useless, so they are dropped: the first Pop gives
// k, then p3.
TEST(PacketQueue, KeyFrameReplacesOlderPackets) {
  swplay::PacketQueue queue;
  queue.Push({"p1", false});
  queue.Push({"p2", false});
  queue.Push({"k", true});
  queue.Push({"p3", false});
  swplay::Packet packet;
  ASSERT_EQ(queue.Pop(packet), Next::Packet);
  EXPECT_EQ(packet.data, "k");
  ASSERT_EQ(queue.Pop(packet), Next::Packet);
  EXPECT_EQ(packet.data, "p3");
}

TEST(PacketQueue, OverflowWaitsForTheNextKeyFrame) {
  swplay::PacketQueue queue;
  bool askedForKeyFrame = false;
  // 200 non-key packets overflow the queue, and the Push that overflows returns true to ask for a
  // key frame.
  for (int i = 0; i < 200; ++i) askedForKeyFrame |= queue.Push({std::to_string(i), false});
  EXPECT_TRUE(askedForKeyFrame);
  EXPECT_FALSE(queue.Push({"late", false})) << "dropped quietly until a key frame";
  queue.Push({"key", true});
  swplay::Packet packet;
  ASSERT_EQ(queue.Pop(packet), Next::Packet);
  EXPECT_EQ(packet.data, "key");
  queue.Close();
  EXPECT_EQ(queue.Pop(packet), Next::Closed);
}

// A size change waits behind the queued packet, comes out once and is not repeated after the next
// packet.
TEST(PacketQueue, ASizeChangeComesOnceNoPacketWaits) {
  swplay::PacketQueue queue;
  queue.Push({"k", true});
  queue.NotifyFormatChanged();
  EXPECT_TRUE(queue.HasPacket());
  swplay::Packet packet;
  ASSERT_EQ(queue.Pop(packet), Next::Packet);
  EXPECT_FALSE(queue.HasPacket());
  EXPECT_EQ(queue.Pop(packet), Next::FormatChanged);
  queue.Push({"p", false});
  EXPECT_EQ(queue.Pop(packet), Next::Packet) << "the change was taken once";
  queue.NotifyFormatChanged();
  // With a change pending, Close still makes the next Pop return Closed.
  queue.Close();
  EXPECT_EQ(queue.Pop(packet), Next::Closed);
}

}  // namespace
