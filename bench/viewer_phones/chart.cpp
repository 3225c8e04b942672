/*
 * Draws the latency chart with OpenCV. It collects the distinct levels in first-seen order as
 * panels and sets one vertical scale for all of them from the largest p95 of any row, rounded up
 * to 50 ms. Within its panel, each row gets its floor dash and its phone-count label and, if it
 * has ages, a whisker from p5 to p95, a box from p25 to p75 and a thick median line. It returns
 * whether the PNG was written.
 */
#include "chart.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace viewerbench {

bool DrawChart(const std::vector<Distribution>& rows, const std::string& path) {
  std::vector<std::string> levels;
  for (const auto& row : rows)
    if (std::find(levels.begin(), levels.end(), row.level) == levels.end()) levels.push_back(row.level);
  // With no rows there is no panel, so nothing is written and false comes back.
  if (levels.empty()) return false;
  // Starting at 10 ms keeps a range even when every p95 is tiny; a largest p95 of 73 ms gives a
  // top of 100, and 10 ms gives 50.
  double top = 10;
  for (const auto& row : rows) top = std::max(top, Percentile(row.agesMs, 0.95));
  top = std::ceil(top / 50) * 50;

  const int panelWidth = 360, height = 420, left = 50, bottom = 30, plotTop = 40;
  cv::Mat image(height, left + panelWidth * int(levels.size()) + 10, CV_8UC3, cv::Scalar(255, 255, 255));
  const int plotHeight = height - bottom - plotTop;
  // Maps ms to a pixel row measured from the plot's bottom, clamping anything above top to the top
  // edge; with top 100 and plotHeight 350, 40 ms lands on row 40 + 350 - 140 = 250.
  const auto y = [&](double ms) { return plotTop + plotHeight - int(std::lround(std::min(ms, top) / top * plotHeight)); };
  const cv::Scalar ink(40, 40, 40), grid(225, 225, 225), box(200, 140, 60), floorInk(60, 60, 200);
  for (int tick = 0; tick <= 5; ++tick) {
    const double ms = top * tick / 5;
    cv::line(image, {left, y(ms)}, {image.cols - 10, y(ms)}, grid);
    cv::putText(image, std::to_string(int(ms)), {4, y(ms) + 4}, cv::FONT_HERSHEY_SIMPLEX, 0.4, ink);
  }
  cv::putText(image, "phone->screen ms (p5, p25, median, p75, p95) by phones; red dash: floor", {left, 20},
              cv::FONT_HERSHEY_SIMPLEX, 0.45, ink);
  for (size_t p = 0; p < levels.size(); ++p) {
    const int x0 = left + int(p) * panelWidth;
    cv::rectangle(image, {x0, plotTop}, {x0 + panelWidth - 10, plotTop + plotHeight}, ink);
    cv::putText(image, levels[p], {x0 + 10, plotTop + 20}, cv::FONT_HERSHEY_SIMPLEX, 0.5, ink);
    std::vector<const Distribution*> mine;
    for (const auto& row : rows)
      if (row.level == levels[p]) mine.push_back(&row);
    // The rows of a panel share its 350-pixel inner width equally; with 4 rows each slot is 87
    // pixels and the bar sits at the slot's centre.
    const int slot = (panelWidth - 10) / std::max<int>(1, int(mine.size()));
    for (size_t i = 0; i < mine.size(); ++i) {
      const Distribution& d = *mine[i];
      const int cx = x0 + slot * int(i) + slot / 2;
      if (d.floorMs > 0)
        for (int dx = -slot / 2 + 2; dx < slot / 2 - 2; dx += 6)
          cv::line(image, {cx + dx, y(d.floorMs)}, {cx + dx + 3, y(d.floorMs)}, floorInk, 2);
      cv::putText(image, std::to_string(d.phones), {cx - 6, plotTop + plotHeight + 16}, cv::FONT_HERSHEY_SIMPLEX, 0.45,
                  ink);
      // A row with no frames keeps its label and floor dash but gets no bar.
      if (d.agesMs.empty()) continue;
      const double p5 = Percentile(d.agesMs, 0.05), p25 = Percentile(d.agesMs, 0.25),
                   p50 = Percentile(d.agesMs, 0.5), p75 = Percentile(d.agesMs, 0.75),
                   p95 = Percentile(d.agesMs, 0.95);
      cv::line(image, {cx, y(p5)}, {cx, y(p95)}, ink);
      cv::line(image, {cx - 8, y(p95)}, {cx + 8, y(p95)}, ink);
      cv::line(image, {cx - 8, y(p5)}, {cx + 8, y(p5)}, ink);
      cv::rectangle(image, {cx - 16, y(p75)}, {cx + 16, y(p25)}, box, cv::FILLED);
      cv::line(image, {cx - 16, y(p50)}, {cx + 16, y(p50)}, ink, 2);
    }
  }
  return cv::imwrite(path, image);
}

}  // namespace viewerbench
