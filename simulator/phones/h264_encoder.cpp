// Runs on the thread that owns the encoder (a client's streamer).
#include "phones/h264_encoder.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace simphones {

namespace {

// BT.601 in the video range, as libswscale converts by default.
inline uint8_t Luma(const uint8_t* bgra) {
  // A fixed-point weighted sum of red, green and blue: white (220 × 255 + 128) >> 8 = 219, plus
  // 16, gives 235, and black gives 16.
  return uint8_t(((66 * bgra[2] + 129 * bgra[1] + 25 * bgra[0] + 128) >> 8) + 16);
}

// Rows [begin, end) of a BGRA picture (begin and end even) into the frame's
// YUV 4:2:0 planes; each chroma sample from the mean of its 2x2 pixels.
void BgraRowsToYuv420(const uint8_t* bgra, int width, int stride, int begin, int end, AVFrame& frame) {
  // Two rows are handled per step, which is why begin and end must be even; sizes that pass
  // through SaneLevel are even.
  for (int y = begin; y < end; y += 2) {
    const uint8_t* top = bgra + size_t(y) * size_t(stride);
    const uint8_t* bottom = top + stride;
    uint8_t* lumaTop = frame.data[0] + size_t(y) * size_t(frame.linesize[0]);
    uint8_t* lumaBottom = lumaTop + frame.linesize[0];
    uint8_t* u = frame.data[1] + size_t(y / 2) * size_t(frame.linesize[1]);
    uint8_t* v = frame.data[2] + size_t(y / 2) * size_t(frame.linesize[2]);
    for (int x = 0; x < width; ++x) {
      lumaTop[x] = Luma(top + 4 * x);
      lumaBottom[x] = Luma(bottom + 4 * x);
    }
    for (int x = 0; x < width / 2; ++x) {
      const uint8_t* a = top + 8 * x;
      const uint8_t* b = bottom + 8 * x;
      // Each mean adds 2 before the shift by 2, so it rounds to nearest; for example 1, 2, 2, 2
      // gives (7 + 2) >> 2 = 2.
      const int blue = (a[0] + a[4] + b[0] + b[4] + 2) >> 2;
      const int green = (a[1] + a[5] + b[1] + b[5] + 2) >> 2;
      const int red = (a[2] + a[6] + b[2] + b[6] + 2) >> 2;
      u[x] = uint8_t(((-38 * red - 74 * green + 112 * blue + 128) >> 8) + 128);
      v[x] = uint8_t(((112 * red - 94 * green - 18 * blue + 128) >> 8) + 128);
    }
  }
}

}  // namespace

EncoderLevel SaneLevel(EncoderLevel level) {
  // Width and height are rounded down to even after clamping, so 1081 becomes 1080 and 10 becomes
  // 16.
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
  // Any earlier encoder is closed first. level_ is set even when opening then fails, so level()
  // reports the level that was wanted.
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
  // The rate-control buffer holds two frames' worth of bits: 1024 kbps at 20 fps gives 1024000 /
  // 20 × 2 = 102400 bits.
  codec_->rc_buffer_size = int(codec_->bit_rate / level_.fps * 2);
  codec_->gop_size = level_.gop;
  codec_->max_b_frames = 0;
  codec_->thread_count = 1;
  av_opt_set(codec_->priv_data, "preset", "ultrafast", 0);
  av_opt_set(codec_->priv_data, "tune", "zerolatency", 0);
  // A forced key picture is made an IDR frame, which a decoder can start from.
  av_opt_set_int(codec_->priv_data, "forced-idr", 1, 0);
  if (avcodec_open2(codec_, x264, nullptr) < 0) return false;
  frame_->format = AV_PIX_FMT_YUV420P;
  frame_->width = level_.width;
  frame_->height = level_.height;
  if (av_frame_get_buffer(frame_, 0) < 0) return false;
  pts_ = 0;
  // The next Encode then converts the whole picture, because the fresh frame holds nothing from
  // before.
  converted_ = false;
  return true;
}

bool H264Encoder::Encode(const uint8_t* bgra, int width, int height, int stride, bool forceKeyFrame,
                         const PacketHandler& out, const RowSpans* changed) {
  if (!codec_ || !frame_->data[0] || av_frame_make_writable(frame_) < 0) return false;
  if (width == level_.width && height == level_.height) {
    // Only the changed rows are converted again, and only when the frame already holds a full
    // conversion at this size; otherwise the whole picture is converted.
    if (!changed || !converted_) {
      BgraRowsToYuv420(bgra, width, stride, 0, height, *frame_);
    } else {
      for (const RowSpan& rows : *changed) {
        // Each span is widened to even bounds: rows 3 to 7 become 2 to 8, clamped to the picture
        // height.
        const int begin = std::clamp(rows.begin & ~1, 0, height);
        const int end = std::clamp((rows.end + 1) & ~1, begin, height);
        BgraRowsToYuv420(bgra, width, stride, begin, end, *frame_);
      }
    }
    converted_ = true;
  } else {
    // Any other size is scaled by libswscale. converted_ is then cleared, so a later same-size
    // picture is converted whole.
    scaler_ = sws_getCachedContext(scaler_, width, height, AV_PIX_FMT_BGRA, level_.width, level_.height,
                                   AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    const uint8_t* planes[1] = {bgra};
    const int strides[1] = {stride};
    sws_scale(scaler_, planes, strides, 0, height, frame_->data, frame_->linesize);
    converted_ = false;
  }
  frame_->pts = pts_++;
  frame_->pict_type = forceKeyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  if (avcodec_send_frame(codec_, frame_) < 0) return false;
  // Every packet the encoder has ready is passed to out, each with its key flag, and then
  // released.
  while (avcodec_receive_packet(codec_, packet_) == 0) {
    out(packet_->data, packet_->size, (packet_->flags & AV_PKT_FLAG_KEY) != 0);
    av_packet_unref(packet_);
  }
  return true;
}

}  // namespace simphones
