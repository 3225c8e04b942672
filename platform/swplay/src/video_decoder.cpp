// Main runs on the video thread; it owns the codec context.
#include "video_decoder.h"

#include <cstring>
#include <system_error>

#include "base/failure_log.h"
#include "codec_library.h"
#include "sdk_thread.h"
#include "steady_micros.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace swplay {

namespace {

// A key frame decodes to a picture at once (one thread, low delay): so
// many in a row without one is a stream this decoder cannot read.
constexpr int kKeyFramesWithoutPicture = 3;

struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

}  // namespace

VideoDecoder::VideoDecoder(std::shared_ptr<PacketQueue> packets, FrameRenderer& renderer)
    : packets_(std::move(packets)), renderer_(renderer) {}

VideoDecoder::~VideoDecoder() {
  Join();
  avcodec_free_context(&codec_);
}

bool VideoDecoder::Start(std::shared_ptr<void> owner) {
  // The codec is opened on the thread, which waits for the libraries if
  // they are still loading: the caller's thread never does.
  if (CodecsFailed()) return false;
  BeginLoadingCodecs();
  try {
    thread_ = std::thread([this, owner = std::move(owner)] { Main(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void VideoDecoder::Join() { FinishThread(thread_); }

bool VideoDecoder::Open() {
  const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!h264) return false;
  codec_ = avcodec_alloc_context3(h264);
  if (!codec_) return false;
  // One thread and low delay: each packet comes out as a picture at once.
  codec_->thread_count = 1;
  codec_->flags |= AV_CODEC_FLAG_LOW_DELAY;
  if (avcodec_open2(codec_, h264, nullptr) >= 0) return true;
  avcodec_free_context(&codec_);
  return false;
}

void VideoDecoder::GiveUp(const char* why) {
  if (!cannotDecode_.exchange(true)) yc::LogFailure("swplay: the phone's video cannot be shown: %s", why);
}

void VideoDecoder::Main() {
  AVPacket* packet = Open() ? av_packet_alloc() : nullptr;
  FramePtr last(packet ? av_frame_alloc() : nullptr);
  FramePtr decoded(packet ? av_frame_alloc() : nullptr);
  const bool decoding = packet && last && decoded;
  if (!decoding) GiveUp("no H.264 decoder can be opened");
  int keyFramesWithoutPicture = 0;
  // The phone takes a while to send its first frame; the time is used to
  // get the first picture's way ready, unless that frame is here already.
  if (decoding && !packets_->HasPacket()) renderer_.Prepare();
  SWFrameTimes lastTimes;
  bool haveLast = false;
  Packet next;
  for (;;) {
    const PacketQueue::Next got = packets_->Pop(next);
    if (got == PacketQueue::Next::Closed) break;
    if (got == PacketQueue::Next::FormatChanged) {
      if (haveLast) renderer_.Show(*last, lastTimes);
      continue;
    }
    // Without a decoder the packets are dropped, so the queue never fills.
    if (!decoding || av_new_packet(packet, int(next.data.size())) < 0) continue;
    std::memcpy(packet->data, next.data.data(), next.data.size());
    if (next.keyFrame) packet->flags |= AV_PKT_FLAG_KEY;
    SWFrameTimes times;
    times.received = next.received;
    times.decodeStart = SteadyMicros();
    const int sent = avcodec_send_packet(codec_, packet);
    av_packet_unref(packet);
    bool fresh = false;
    while (sent >= 0 && avcodec_receive_frame(codec_, decoded.get()) == 0) {
      times.decoded = SteadyMicros();
      std::swap(last, decoded);
      av_frame_unref(decoded.get());
      lastTimes = times;
      haveLast = fresh = true;
    }
    if (fresh)
      keyFramesWithoutPicture = 0;
    else if (next.keyFrame && ++keyFramesWithoutPicture == kKeyFramesWithoutPicture)
      GiveUp("key frames in a row gave no picture");
    if (fresh && !packets_->HasPacket()) renderer_.Show(*last, lastTimes);
  }
  av_packet_free(&packet);
}

}  // namespace swplay
