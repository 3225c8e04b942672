// Runs on the thread that owns the encoder (a client's streamer).
#include "phones/h264_encoder.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace simphones {

EncoderLevel SaneLevel(EncoderLevel level) {
  level.width = std::clamp(level.width, 16, 4096) & ~1;
  level.height = std::clamp(level.height, 16, 4096) & ~1;
  level.fps = std::clamp(level.fps, 1, 60);
  level.bitrateKbps = std::clamp(level.bitrateKbps, 32, 50000);
  level.gop = std::clamp(level.gop, 1, 1000);
  return level;
}

H264Encoder::~H264Encoder() { Close(); }

void H264Encoder::Close() {
  avcodec_free_context(&codec_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  sws_freeContext(scaler_);
  scaler_ = nullptr;
}

bool H264Encoder::Open(const EncoderLevel& wanted) {
  Close();
  level_ = SaneLevel(wanted);
  const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
  if (!x264) return false;
  codec_ = avcodec_alloc_context3(x264);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!codec_ || !frame_ || !packet_) return false;
  codec_->width = level_.width;
  codec_->height = level_.height;
  codec_->pix_fmt = AV_PIX_FMT_YUV420P;
  codec_->time_base = {1, level_.fps};
  codec_->framerate = {level_.fps, 1};
  codec_->bit_rate = int64_t(level_.bitrateKbps) * 1000;
  codec_->rc_max_rate = codec_->bit_rate;
  codec_->rc_buffer_size = int(codec_->bit_rate / level_.fps * 2);
  codec_->gop_size = level_.gop;
  codec_->max_b_frames = 0;
  codec_->thread_count = 1;
  av_opt_set(codec_->priv_data, "preset", "ultrafast", 0);
  av_opt_set(codec_->priv_data, "tune", "zerolatency", 0);
  av_opt_set_int(codec_->priv_data, "forced-idr", 1, 0);
  if (avcodec_open2(codec_, x264, nullptr) < 0) return false;
  frame_->format = AV_PIX_FMT_YUV420P;
  frame_->width = level_.width;
  frame_->height = level_.height;
  if (av_frame_get_buffer(frame_, 0) < 0) return false;
  pts_ = 0;
  return true;
}

bool H264Encoder::Encode(const uint8_t* bgra, int width, int height, int stride, bool forceKeyFrame,
                         const PacketHandler& out) {
  if (!codec_ || !frame_->data[0]) return false;
  scaler_ = sws_getCachedContext(scaler_, width, height, AV_PIX_FMT_BGRA, level_.width, level_.height,
                                 AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_ || av_frame_make_writable(frame_) < 0) return false;
  const uint8_t* planes[1] = {bgra};
  const int strides[1] = {stride};
  sws_scale(scaler_, planes, strides, 0, height, frame_->data, frame_->linesize);
  frame_->pts = pts_++;
  frame_->pict_type = forceKeyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  if (avcodec_send_frame(codec_, frame_) < 0) return false;
  while (avcodec_receive_packet(codec_, packet_) == 0) {
    out(packet_->data, packet_->size, (packet_->flags & AV_PKT_FLAG_KEY) != 0);
    av_packet_unref(packet_);
  }
  return true;
}

}  // namespace simphones
