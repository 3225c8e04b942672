// Main runs on the decoder thread; it owns the codec context.
#include "video_decoder.h"

#include <cstring>
#include <system_error>

#include "sdk_thread.h"
#include "steady_micros.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace swplay {

VideoDecoder::VideoDecoder(std::shared_ptr<PacketQueue> packets, std::shared_ptr<FrameSlot> frames)
    : packets_(std::move(packets)), frames_(std::move(frames)) {}

VideoDecoder::~VideoDecoder() {
  Join();
  avcodec_free_context(&codec_);
}

bool VideoDecoder::Start(std::shared_ptr<void> owner) {
  const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!h264) return false;
  codec_ = avcodec_alloc_context3(h264);
  if (!codec_) return false;
  // One thread and low delay: each packet comes out as a picture at once.
  codec_->thread_count = 1;
  codec_->flags |= AV_CODEC_FLAG_LOW_DELAY;
  if (avcodec_open2(codec_, h264, nullptr) < 0) {
    avcodec_free_context(&codec_);
    return false;
  }
  try {
    thread_ = std::thread([this, owner = std::move(owner)] { Main(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void VideoDecoder::Join() { FinishThread(thread_); }

void VideoDecoder::Main() {
  AVPacket* packet = av_packet_alloc();
  Packet next;
  while (packet && packets_->Pop(next)) {
    if (av_new_packet(packet, int(next.data.size())) < 0) continue;
    std::memcpy(packet->data, next.data.data(), next.data.size());
    if (next.keyFrame) packet->flags |= AV_PKT_FLAG_KEY;
    SWFrameTimes times;
    times.received = next.received;
    times.decodeStart = SteadyMicros();
    const int sent = avcodec_send_packet(codec_, packet);
    av_packet_unref(packet);
    if (sent < 0) continue;
    for (;;) {
      FramePtr frame(av_frame_alloc());
      if (!frame || avcodec_receive_frame(codec_, frame.get()) < 0) break;
      times.decoded = SteadyMicros();
      frames_->Push(std::move(frame), times);
    }
  }
  av_packet_free(&packet);
}

}  // namespace swplay
