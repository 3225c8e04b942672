// H.264 encoding of BGRA pictures with libavcodec's libx264 encoder, tuned
// for latency (no B-frames, no look-ahead): one access unit out per picture
// in. A picture of another size than the level's is scaled to it first; one
// of the level's size is converted to YUV in place, only in the rows that
// changed since the picture before. Owned by one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "phones/row_span.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace simphones {

struct EncoderLevel {
  int width = 0;
  int height = 0;
  int fps = 20;
  int bitrateKbps = 1024;
  int gop = 45;
};

// A level as a peer asked for it, brought into the ranges x264 takes
// (even sizes 16..4096, 1..60 fps, 32..50000 kbit/s, GOP 1..1000).
EncoderLevel SaneLevel(EncoderLevel level);

class H264Encoder {
 public:
  H264Encoder() = default;
  ~H264Encoder();
  H264Encoder(const H264Encoder&) = delete;
  H264Encoder& operator=(const H264Encoder&) = delete;

  // (Re)opens the encoder; the next picture is a key frame.
  bool Open(const EncoderLevel& level);
  const EncoderLevel& level() const { return level_; }

  using PacketHandler = std::function<void(const uint8_t* data, int size, bool keyFrame)>;
  // changed: the rows that differ from the picture encoded before (null:
  // all of them).
  bool Encode(const uint8_t* bgra, int width, int height, int stride, bool forceKeyFrame, const PacketHandler& out,
              const RowSpans* changed = nullptr);

 private:
  void Close();

  EncoderLevel level_;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int64_t pts_ = 0;
  // The frame holds the conversion of the picture encoded before, of the
  // level's size.
  bool converted_ = false;
};

}  // namespace simphones
