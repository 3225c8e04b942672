// Runs on the drawing thread (a client's streamer, or the screenshot's
// caller); owns only its cached pictures.
#include "phones/phone_screen.h"

#include <ctime>
#include <functional>
#include <opencv2/imgproc.hpp>

namespace simphones {

namespace {

// Hershey fonts draw ASCII only: anything else shows as "?".
std::string Printable(const std::string& text, size_t limit) {
  std::string out;
  // The limit counts output characters. Printable ASCII passes; a UTF-8 lead byte or a control
  // byte becomes '?', and continuation bytes 0x80 to 0xBF are dropped, so "é" shows as one '?'.
  for (size_t i = 0; i < text.size() && out.size() < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(char(c));
    } else if (c >= 0xC0 || c < 0x80) {
      out.push_back('?');  // one mark per character, not per UTF-8 byte
    }
  }
  return out;
}

}  // namespace

std::string ClockText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r rather than localtime, since several drawing threads call this at once.
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

namespace {

void Text(cv::Mat& canvas, const std::string& text, int x, int y, double scale, const cv::Scalar& colour,
          int thickness) {
  cv::putText(canvas, text, {x, y}, cv::FONT_HERSHEY_SIMPLEX, scale, colour, thickness, cv::LINE_AA);
}

}  // namespace

const cv::Mat& PhoneScreen::Background(int width, int height, const std::string& padCode) {
  // Rebuilt only when the size changes. The pad code's hash sets the tint, a different byte of the
  // hash for each colour channel.
  if (background_.cols == width && background_.rows == height) return background_;
  const size_t hash = std::hash<std::string>()(padCode);
  const cv::Scalar base(60 + hash % 80, 40 + (hash >> 8) % 60, 30 + (hash >> 16) % 50, 255);
  background_.create(height, width, CV_8UC4);
  background_.setTo(base);
  // Grid spacing is a twelfth of the width, at least 8 pixels: a 720-wide screen gets a line every
  // 60.
  const int step = std::max(8, width / 12);
  const cv::Scalar line(base[0] + 40, base[1] + 40, base[2] + 40, 255);
  for (int x = step; x < width; x += step) cv::line(background_, {x, 0}, {x, height}, line, 1);
  for (int y = step; y < height; y += step) cv::line(background_, {0, y}, {width, y}, line, 1);
  return background_;
}

PhoneScreen::Layout PhoneScreen::LayoutFor(int width, int height) {
  Layout layout;
  // Sizes scale with the short side against 720: 1080 by 1920 gives scale 1.5, bar 84, left 60 and
  // frameY 84 + 165 + 120 = 369, the row DrawStill leaves for the counter.
  layout.scale = std::min(width, height) / 720.0;
  const double scale = layout.scale;
  layout.bar = std::max(12, int(56 * scale));
  layout.left = int(40 * scale);
  layout.frameY = layout.bar + int(110 * scale) + int(80 * scale);
  // The rows the clock and the frame counter can reach, with a margin.
  int baseline = 0;
  const int clockThickness = std::max(1, int(2 * scale));
  cv::getTextSize("00:00:00", cv::FONT_HERSHEY_SIMPLEX, 1.1 * scale, clockThickness, &baseline);
  const int clockY = int(layout.bar * 0.72);
  // The bar band runs from the top to the bar's bottom, or past the clock's baseline and stroke if
  // those reach lower, never past the height.
  layout.barRows = {0, std::min(height, std::max(layout.bar, clockY + baseline + clockThickness + 2))};
  const int frameThickness = std::max(1, int(3 * scale));
  const cv::Size frame =
      cv::getTextSize("frame 0", cv::FONT_HERSHEY_SIMPLEX, 1.6 * scale, frameThickness, &baseline);
  const int margin = frameThickness + int(8 * scale) + 2;
  // The counter's band spans its text height above frameY and its baseline below, each widened by
  // the margin and clamped to the canvas.
  layout.frameRows = {std::max(0, layout.frameY - frame.height - margin),
                      std::min(height, layout.frameY + baseline + margin)};
  return layout;
}

std::string PhoneScreen::StillKey(const ScreenState& state) {
  std::string key;
  // Each field is length-prefixed so splits cannot collide: "ab" then "" gives "2:ab0:", while "a"
  // then "b" gives "1:a1:b".
  auto add = [&key](const std::string& field) { key += std::to_string(field.size()) + ":" + field; };
  // Only the orientation's parity is keyed, as that alone changes the layout; the clock, frame
  // counter and trail are left out because they are drawn live.
  add(std::to_string(state.width) + "x" + std::to_string(state.height) + "/" + std::to_string(state.orientation % 2));
  add(state.padCode);
  add(state.lastKey);
  add(state.clipboard);
  add(state.lastFile);
  add(state.levelText);
  for (const auto& [name, value] : state.identity) {
    add(name);
    add(value);
  }
  return key;
}

void PhoneScreen::DrawStill(const ScreenState& state, const Layout& layout, int width, int height, cv::Mat& canvas) {
  Background(width, height, state.padCode).copyTo(canvas);
  const double scale = layout.scale;
  const int bar = layout.bar;
  const cv::Scalar white(255, 255, 255, 255);
  cv::rectangle(canvas, {0, 0, width, bar}, cv::Scalar(20, 20, 20, 255), cv::FILLED);
  Text(canvas, "5G  100%", width - int(190 * scale), int(bar * 0.72), 1.0 * scale, white, std::max(1, int(2 * scale)));

  const int left = layout.left;
  int y = bar + int(110 * scale);
  const int line = int(80 * scale);
  Text(canvas, Printable(state.padCode, 24), left, y, 2.0 * scale, white, std::max(1, int(4 * scale)));
  y += line;  // the frame counter's line
  y += line;
  Text(canvas, "key: " + Printable(state.lastKey, 24), left, y, 1.3 * scale, white, std::max(1, int(2 * scale)));
  y += line;
  Text(canvas, "clip: " + Printable(state.clipboard, 32), left, y, 1.3 * scale, white, std::max(1, int(2 * scale)));
  y += line;
  Text(canvas, "file: " + Printable(state.lastFile, 32), left, y, 1.3 * scale, white, std::max(1, int(2 * scale)));
  y += line;
  const bool landscape = state.orientation % 2 != 0;
  Text(canvas, std::string(landscape ? "landscape " : "portrait ") + state.levelText, left, y, 1.0 * scale, white,
       std::max(1, int(2 * scale)));
  // Of the identity fields only model and imei are drawn, in that order, each only if set.
  for (const char* field : {"model", "imei"}) {
    auto it = state.identity.find(field);
    if (it == state.identity.end()) continue;
    y += line;
    Text(canvas, std::string(field) + ": " + Printable(it->second, 24), left, y, 1.3 * scale, white,
         std::max(1, int(2 * scale)));
  }

  // The bottom bar holds a circle at the centre, a square at three quarters and a chevron at a
  // quarter of the width.
  const int nav = std::max(12, int(72 * scale));
  cv::rectangle(canvas, {0, height - nav, width, nav}, cv::Scalar(0, 0, 0, 255), cv::FILLED);
  const int navY = height - nav / 2;
  const int r = nav / 4;
  cv::circle(canvas, {width / 2, navY}, r, white, 2, cv::LINE_AA);
  cv::rectangle(canvas, {width * 3 / 4 - r, navY - r, 2 * r, 2 * r}, white, 2, cv::LINE_AA);
  cv::line(canvas, {width / 4 + r, navY - r}, {width / 4 - r, navY}, white, 2, cv::LINE_AA);
  cv::line(canvas, {width / 4 - r, navY}, {width / 4 + r, navY + r}, white, 2, cv::LINE_AA);
}

// top is the first row the canvas stands for; subtracting it puts text at its full-screen row, and
// OpenCV clips whatever falls outside the band.
void PhoneScreen::DrawLive(const ScreenState& state, const Layout& layout, cv::Mat& canvas, int top) {
  const double scale = layout.scale;
  Text(canvas, state.clockText, int(16 * scale), int(layout.bar * 0.72) - top, 1.1 * scale,
       cv::Scalar(255, 255, 255, 255), std::max(1, int(2 * scale)));
  Text(canvas, "frame " + std::to_string(state.frameNumber), layout.left, layout.frameY - top, 1.6 * scale,
       cv::Scalar(80, 230, 255, 255), std::max(1, int(3 * scale)));
}

void PhoneScreen::DrawTrail(const ScreenState& state, double scale, cv::Mat& canvas, int top) {
  const cv::Scalar trailColour(60, 60, 255, 255);
  const cv::Scalar yellow(80, 230, 255, 255);
  for (size_t i = 0; i < state.trail.size(); ++i) {
    const TrailPoint& p = state.trail[i];
    // Consecutive points are joined unless the later one starts a stroke; the newest point gets a
    // larger yellow dot.
    if (i > 0 && !p.strokeStart) {
      const TrailPoint& q = state.trail[i - 1];
      cv::line(canvas, {q.x, q.y - top}, {p.x, p.y - top}, trailColour, std::max(1, int(4 * scale)), cv::LINE_AA);
    }
    const bool newest = i + 1 == state.trail.size();
    cv::circle(canvas, {p.x, p.y - top}, int((newest ? 22 : 10) * scale) + 2, newest ? yellow : trailColour,
               cv::FILLED, cv::LINE_AA);
  }
}

void PhoneScreen::Repaint(const ScreenState& state, const Layout& layout, cv::Mat& panel, RowSpan rows) {
  // band is a view into panel, so restoring it from still_ and redrawing the live parts writes
  // straight into the panel.
  cv::Mat band = panel.rowRange(rows.begin, rows.end);
  still_.rowRange(rows.begin, rows.end).copyTo(band);
  DrawLive(state, layout, band, rows.begin);
  DrawTrail(state, layout.scale, band, rows.begin);
}

void PhoneScreen::Draw(const ScreenState& state, cv::Mat& panel, RowSpans* changed) {
  const bool landscape = state.orientation % 2 != 0;
  const int width = landscape ? state.height : state.width;
  const int height = landscape ? state.width : state.height;
  const Layout layout = LayoutFor(width, height);
  const std::string key = StillKey(state);
  const bool sameStill = key == stillKey_ && !still_.empty();
  if (!sameStill) {
    DrawStill(state, layout, width, height, still_);
    stillKey_ = key;
  }
  // Only a portrait picture in the same buffer as last time, at the right size and type, with the
  // same still and trail, can be patched band by band.
  const bool onlyLive = sameStill && !landscape && panel.data == drawnPanel_ && panel.cols == width &&
                        panel.rows == height && panel.type() == CV_8UC4 && state.trail == drawnTrail_;
  if (changed) changed->clear();
  if (onlyLive) {
    Repaint(state, layout, panel, layout.frameRows);
    if (changed) changed->push_back(layout.frameRows);
    // The bar band is repainted only when the clock text changed since the last draw.
    if (state.clockText != drawnClock_) {
      Repaint(state, layout, panel, layout.barRows);
      if (changed) changed->push_back(layout.barRows);
    }
  } else {
    // Portrait is drawn straight into the panel: one copy of the picture a
    // frame less, which counts with sixteen phones streaming.
    cv::Mat& canvas = landscape ? layout_ : panel;
    still_.copyTo(canvas);
    DrawLive(state, layout, canvas, 0);
    // Landscape is laid out at swapped size in layout_ and rotated clockwise into the panel, which
    // keeps the phone's native size.
    if (landscape) cv::rotate(layout_, panel, cv::ROTATE_90_CLOCKWISE);
    // The trail is drawn after the rotation because its points are in native panel coordinates.
    DrawTrail(state, layout.scale, panel, 0);
    if (changed) changed->push_back({0, panel.rows});
  }
  // drawnPanel_ compares buffers by address, so a reallocated panel forces a full redraw next
  // time.
  drawnPanel_ = panel.data;
  drawnClock_ = state.clockText;
  drawnTrail_ = state.trail;
}

cv::Mat PhoneScreen::Upright(const cv::Mat& panel, int orientation) {
  // An even orientation returns the panel itself, sharing its pixels; an odd one is turned
  // counter-clockwise, undoing Draw's clockwise rotation.
  if (orientation % 2 == 0) return panel;
  cv::Mat upright;
  cv::rotate(panel, upright, cv::ROTATE_90_COUNTERCLOCKWISE);
  return upright;
}

}  // namespace simphones
