/*
 * Measures the lowest capture-to-picture latency a level can reach by drawing a phone screen,
 * encoding it to H.264, decoding it with libavcodec and scaling it to the shown size with
 * libswscale, in sequence on the calling thread. Each frame carries a capture stamp painted into
 * its bottom rows. After scaling, the stamp is read back from the BGRA picture, and the frame
 * counts only if it matches the one painted. Frames are paced at the level's rate. The result
 * holds the median and 95th percentile over the counted frames.
 */
#include "floor.h"
#include "../bench_stats.h"

#include <algorithm>
#include <chrono>
#include <opencv2/core.hpp>
#include <thread>
#include <vector>

#include "phones/h264_encoder.h"
#include "phones/phone_screen.h"
#include "phones/time_strip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace viewerbench {

using benchstats::Percentile;
Floor MeasureFloor(int width, int height, int fps, int bitrateKbps, int shownWidth, int shownHeight, int frames) {
  simphones::PhoneScreen screen;
  simphones::H264Encoder encoder;
  encoder.Open(simphones::EncoderLevel{width, height, fps, bitrateKbps, fps * 4});
  const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* decoder = avcodec_alloc_context3(h264);
  // One decoder thread and the low-delay flag make the decoder hand back each frame as its packet
  // goes in, instead of holding frames back for threading.
  decoder->thread_count = 1;
  decoder->flags |= AV_CODEC_FLAG_LOW_DELAY;
  avcodec_open2(decoder, h264, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  std::vector<uint8_t> bgra(size_t(shownWidth) * shownHeight * 4);
  cv::Mat panel(height, width, CV_8UC4);
  simphones::RowSpans changed;
  simphones::ScreenState state;
  state.padCode = "FLOOR";
  state.width = width;
  state.height = height;
  std::vector<double> totals, decodes;
  // One frame period in microseconds, for example 1000000 / 30 = 33333 at 30 fps; the max keeps an
  // fps of zero from dividing by zero.
  const auto tick = std::chrono::microseconds(1000000 / std::max(1, fps));
  auto next = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    std::this_thread::sleep_until(next);
    // Advancing the deadline by a fixed tick keeps the schedule from drifting with the work time;
    // a frame that overruns makes the next sleep return at once.
    next += tick;
    state.frameNumber = i;
    state.clockText = simphones::ClockText();
    const uint32_t stamp = simphones::TimeStripNow();
    screen.Draw(state, panel, &changed);
    simphones::PaintTimeStrip(panel.data, panel.cols, panel.rows, int(panel.step), simphones::kTimeStripRows, stamp);
    // The stamp rows are added to the changed spans so the encoder treats them as changed even
    // when the drawing left them alone.
    changed.push_back({panel.rows - simphones::kTimeStripRows, panel.rows});
    std::chrono::steady_clock::time_point decodeStart;
    encoder.Encode(panel.data, panel.cols, panel.rows, int(panel.step), false,
                   [&](const uint8_t* data, int size, bool) {
                     // Decode time starts when the encoder hands over a packet and ends after
                     // Encode returns, so it covers decoding and scaling but not encoding.
                     decodeStart = std::chrono::steady_clock::now();
                     av_new_packet(packet, size);
                     std::copy(data, data + size, packet->data);
                     avcodec_send_packet(decoder, packet);
                     av_packet_unref(packet);
                     while (avcodec_receive_frame(decoder, frame) == 0) {
                       // The cached context is rebuilt only when the frame's size or format
                       // changes, so the scaler is normally set up on the first frame only.
                       scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                                     AVPixelFormat(frame->format), shownWidth, shownHeight,
                                                     AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                       uint8_t* planes[4] = {bgra.data()};
                       int strides[4] = {shownWidth * 4};
                       sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                     }
                   },
                   &changed);
    // The strip is read from the scaled picture, so the stamp has to survive encoding, decoding
    // and scaling. The source height is passed along with the shown size.
    if (simphones::ReadTimeStrip(bgra.data(), shownWidth, shownHeight, simphones::kTimeStripRows, height) == stamp) {
      totals.push_back(simphones::TimeStripAgeMicros(stamp) / 1000.0);
      decodes.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - decodeStart).count());
    }
  }
  sws_freeContext(scaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  return Floor{Percentile(totals, 0.5), Percentile(totals, 0.95), Percentile(decodes, 0.5), totals.size()};
}

}  // namespace viewerbench
