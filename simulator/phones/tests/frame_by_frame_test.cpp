// A streaming phone draws and encodes frame by frame, painting and
// converting only the rows that changed: the pictures and the stream must
// be those of whole drawings.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "phones/h264_encoder.h"
#include "phones/phone_screen.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace {

using simphones::RowSpans;
using simphones::ScreenState;

// The state every step starts from. The clock and level texts are fixed, so the drawings do not
// depend on the real time.
ScreenState Start() {
  ScreenState state;
  state.padCode = "AC77000001";
  state.levelText = "720x1280@20";
  state.clockText = "09:41:07";
  return state;
}

// End is exclusive: a span {101, 140} holds rows 101 to 139.
bool RowChanged(const RowSpans& spans, int row) {
  for (const auto& span : spans)
    if (row >= span.begin && row < span.end) return true;
  return false;
}

// Spans that overlap are counted twice.
int RowsIn(const RowSpans& spans) {
  int rows = 0;
  for (const auto& span : spans) rows += span.end - span.begin;
  return rows;
}

// One PhoneScreen draws again and again into the same panel, and the steps change its state
// cumulatively. After each step the panel must equal a fresh screen's whole drawing, and every row
// that really changed must be named.
TEST(PhoneScreen, FrameAfterFrameEqualsAWholeDrawingAndNamesEveryChangedRow) {
  struct Step {
    const char* what;
    void (*change)(ScreenState&);
    bool small;  // only a band of rows may be painted
  };
  // Landscape frames are not expected to be small: only in portrait are bands repainted. A touch,
  // a key or a turn changes the still part.
  const Step steps[] = {
      {"first frame", [](ScreenState&) {}, false},
      {"next frame", [](ScreenState& s) { ++s.frameNumber; }, true},
      {"frame 10000", [](ScreenState& s) { s.frameNumber = 10000; }, true},
      {"clock ticks", [](ScreenState& s) { s.clockText = "09:41:08"; }, true},
      {"a touch", [](ScreenState& s) { s.trail.push_back({360, 300, true}); }, false},
      {"frame over the trail", [](ScreenState& s) { ++s.frameNumber; }, true},
      {"a key", [](ScreenState& s) { s.lastKey = "HOME"; }, false},
      {"landscape", [](ScreenState& s) { s.orientation = 1; }, false},
      {"landscape frame", [](ScreenState& s) { ++s.frameNumber; }, false},
      {"portrait again", [](ScreenState& s) { s.orientation = 0; }, false},
      {"portrait frame", [](ScreenState& s) { ++s.frameNumber; }, true},
  };
  simphones::PhoneScreen streaming;
  // The panel starts with uninitialised bytes. The first Draw must paint all of it, and the
  // whole-drawing comparison checks that.
  cv::Mat panel(1280, 720, CV_8UC4);
  ScreenState state = Start();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(state);
    const cv::Mat before = panel.clone();
    RowSpans changed;
    streaming.Draw(state, panel, &changed);
    cv::Mat whole(1280, 720, CV_8UC4);
    // A new PhoneScreen has no record of any panel, so it draws everything and serves as the
    // reference.
    simphones::PhoneScreen().Draw(state, whole);
    EXPECT_EQ(cv::norm(panel, whole, cv::NORM_INF), 0);
    cv::Mat difference, rowDifference;
    cv::absdiff(before, panel, difference);
    // reshape(1, rows) makes each row 720*4 single-channel bytes, and REDUCE_MAX along dimension 1
    // leaves each row's largest byte difference.
    cv::reduce(difference.reshape(1, panel.rows), rowDifference, 1, cv::REDUCE_MAX);
    for (int row = 0; row < panel.rows; ++row) {
      if (rowDifference.at<uint8_t>(row) > 0) {
        // Rows that are named but left the same are allowed; only a change outside the named spans
        // fails.
        ASSERT_TRUE(RowChanged(changed, row)) << "row " << row << " unnamed";
      }
    }
    if (step.small) {
      // A quarter of 1280 is 320 rows.
      EXPECT_LT(RowsIn(changed), panel.rows / 4);
    }
  }
  // A buffer this screen never drew into has to be reported as all 1280 rows.
  cv::Mat other(1280, 720, CV_8UC4, cv::Scalar::all(0));
  RowSpans changed;
  streaming.Draw(state, other, &changed);
  EXPECT_EQ(RowsIn(changed), other.rows) << "another panel is drawn whole";
}

// Decodes every packet and returns the last picture as BGRA.
class Decoder {
 public:
  Decoder() {
    const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
    codec_ = avcodec_alloc_context3(h264);
    avcodec_open2(codec_, h264, nullptr);
  }
  ~Decoder() {
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    sws_freeContext(scaler_);
  }
  // Feeds one chunk of stream and drains every picture it yields, converting each to BGRA over the
  // last. It returns an empty Mat when the decoder has not produced a picture yet.
  cv::Mat Decode(const std::string& packet) {
    AVPacket* p = av_packet_alloc();
    av_new_packet(p, int(packet.size()));
    std::copy(packet.begin(), packet.end(), p->data);
    avcodec_send_packet(codec_, p);
    av_packet_free(&p);
    cv::Mat bgra;
    while (avcodec_receive_frame(codec_, frame_) == 0) {
      bgra.create(frame_->height, frame_->width, CV_8UC4);
      // The cached context is rebuilt only when the size or pixel format differs from the previous
      // call. It converts at the same size.
      scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height, AVPixelFormat(frame_->format),
                                     frame_->width, frame_->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                     nullptr);
      // Packed BGRA uses a single plane; the other entries stay null.
      uint8_t* planes[4] = {bgra.data};
      int strides[4] = {int(bgra.step)};
      sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    }
    return bgra;
  }

 private:
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = av_frame_alloc();
  SwsContext* scaler_ = nullptr;
};

TEST(H264Encoder, ChangedRowsGiveTheStreamOfWholePicturesInTrueColours) {
  // 288x512 at 20 fps, 1024 kbit/s, with a key frame every 40 pictures.
  const simphones::EncoderLevel level{288, 512, 20, 1024, 40};
  // Both encoders take the same pictures: one converts each picture whole, the other only the rows
  // it is told changed.
  simphones::H264Encoder whole, rows;
  ASSERT_TRUE(whole.Open(level));
  ASSERT_TRUE(rows.Open(level));
  // Strong colours, so that a mixed-up plane or range shows.
  cv::Mat picture(512, 288, CV_8UC4, cv::Scalar(30, 60, 220, 255));
  picture.colRange(144, 288).setTo(cv::Scalar(200, 120, 20, 255));
  // Per frame: no rows, a middle band, the top and bottom edges, then one middle row. The picture
  // is repainted exactly in those rows before encoding.
  const RowSpans changes[] = {{}, {{101, 140}}, {{0, 7}, {500, 512}}, {{255, 256}}};
  Decoder decoder;
  for (size_t frame = 0; frame < std::size(changes); ++frame) {
    SCOPED_TRACE(frame);
    for (const auto& span : changes[frame])
      picture.rowRange(span.begin, span.end).setTo(cv::Scalar(40 * frame, 255 - 50 * frame, 128, 255));
    std::string fromWhole, fromRows;
    auto into = [](std::string& out) {
      return [&out](const uint8_t* data, int size, bool) { out.append(reinterpret_cast<const char*>(data), size); };
    };
    ASSERT_TRUE(whole.Encode(picture.data, picture.cols, picture.rows, int(picture.step), false, into(fromWhole)));
    ASSERT_TRUE(rows.Encode(picture.data, picture.cols, picture.rows, int(picture.step), false, into(fromRows),
                            &changes[frame]));
    // Byte-identical streams show that converting only the named rows leaves the same YUV frame as
    // converting everything.
    EXPECT_EQ(fromWhole, fromRows);
    const cv::Mat shown = decoder.Decode(fromRows);
    ASSERT_FALSE(shown.empty());
    cv::Mat difference;
    cv::absdiff(shown, picture, difference);
    const cv::Scalar mean = cv::mean(difference);
    // Only B, G and R are checked; the decoded alpha is not compared.
    for (int channel = 0; channel < 3; ++channel) EXPECT_LT(mean[channel], 6) << "channel " << channel;
  }
}

}  // namespace
