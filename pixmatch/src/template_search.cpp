// Template search: where a small image occurs in a larger one, by the
// normalised squared difference (0 is a perfect match), between two files or
// on a capture of the screen, once or for every occurrence.
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "guarded.h"
#include "image_files.h"
#include "pixmatch/pixmatch.h"
#include "scratch.h"
#include "screen.h"

using namespace pixmatch;

namespace {

constexpr double kMatchImageThreshold = 0.03;

// Scores of 1.0 and above would match anything, blackened places included.
bool UsableThreshold(double threshold) { return std::isfinite(threshold) && threshold < 1.0; }

struct Found {
  cv::Rect place;
  double score = 0.0;
};

// The best-scoring position, when it is at or below the threshold.
bool BestMatch(const cv::Mat& image, const cv::Mat& templ, double threshold, Found& found) {
  if (image.empty() || templ.empty() || templ.cols > image.cols || templ.rows > image.rows) return false;
  cv::Mat scores;
  cv::matchTemplate(image, templ, scores, cv::TM_SQDIFF_NORMED);
  double lowest = -1.0, highest = -1.0;
  cv::Point at;
  cv::minMaxLoc(scores, &lowest, &highest, &at, nullptr);
  if (!(lowest <= threshold)) return false;
  found = {cv::Rect(at.x, at.y, templ.cols, templ.rows), lowest};
  return true;
}

// Leaves the searched image with the match outlined in green.
bool WriteMatchResult(const cv::Mat& image, const cv::Rect& place) {
  cv::Mat marked = image.clone();
  cv::rectangle(marked, place, cv::Scalar(0, 255, 0), 1, cv::LINE_8);
  return CreateScratchFolder() && WriteImage(ScratchFile("MatchResult.png"), marked);
}

CRect ToCRect(const cv::Rect& place, const CRect& origin) {
  return CRect(origin.left + place.x, origin.top + place.y, origin.left + place.x + place.width,
               origin.top + place.y + place.height);
}

// Captures the clamped region into "tmp.png" and reads it back with the
// template. Under ScratchLock.
bool CaptureRegion(const CString& templatePath, const CRect* requested, CRect& region, cv::Mat& capture,
                   cv::Mat& templ) {
  std::string templateFile;
  if (!ToFilePath(templatePath, templateFile) || !IsReadableFile(templateFile)) return false;
  const CRect wanted = requested ? *requested : CRect(0, 0, INT32_MAX, INT32_MAX);
  if (!ClampToScreen(wanted, region)) return false;
  const std::string capturePath = ScratchFile("tmp.png");
  if (!CreateScratchFolder() || !CaptureToFile(region, capturePath)) return false;
  capture = ReadColour(capturePath);
  templ = ReadColour(templateFile);
  return !capture.empty() && !templ.empty();
}

}  // namespace

int PM_CV_MatchImage(CString image, CString templ, CRect& match) {
  return Guarded([&] {
    std::string imageFile, templateFile;
    if (!ToFilePath(image, imageFile) || !ToFilePath(templ, templateFile)) return false;
    const cv::Mat picture = ReadColour(imageFile), pattern = ReadColour(templateFile);
    Found found;
    if (!BestMatch(picture, pattern, kMatchImageThreshold, found)) return false;
    std::lock_guard<std::mutex> hold(ScratchLock());
    if (!WriteMatchResult(picture, found.place)) return false;
    match = ToCRect(found.place, CRect());
    return true;
  });
}

int PM_CV_FindImage(CString templ, CRect* region, CRect& match, double threshold) {
  return Guarded([&] {
    if (!UsableThreshold(threshold)) return false;
    std::lock_guard<std::mutex> hold(ScratchLock());
    CRect clamped;
    cv::Mat capture, pattern;
    if (!CaptureRegion(templ, region, clamped, capture, pattern)) return false;
    Found found;
    if (!BestMatch(capture, pattern, threshold, found) || !WriteMatchResult(capture, found.place)) return false;
    match = ToCRect(found.place, clamped);
    return true;
  });
}

int PM_CV_FindImage(CString templ, CRect* region, std::vector<CRect>& matches, double threshold) {
  matches.clear();
  return Guarded([&] {
    if (!UsableThreshold(threshold)) return false;
    std::lock_guard<std::mutex> hold(ScratchLock());
    CRect clamped;
    cv::Mat capture, pattern;
    if (!CaptureRegion(templ, region, clamped, capture, pattern)) return false;
    if (pattern.cols > capture.cols || pattern.rows > capture.rows) return false;
    // Every pass blackens its match, so a pass can never find the same place
    // again; there are no more passes than places.
    const int64_t places = int64_t(capture.cols - pattern.cols + 1) * (capture.rows - pattern.rows + 1);
    std::vector<CRect> found;
    Found best;
    cv::Mat lastSearched;
    cv::Rect lastPlace;
    for (int64_t pass = 0; pass < places && BestMatch(capture, pattern, threshold, best); ++pass) {
      capture.copyTo(lastSearched);
      lastPlace = best.place;
      cv::rectangle(capture, best.place, cv::Scalar(0, 0, 0), cv::FILLED, cv::LINE_8);
      found.push_back(ToCRect(best.place, clamped));
    }
    // Only the last match's picture stays, so it alone is written.
    if (!found.empty() && !WriteMatchResult(lastSearched, lastPlace)) return false;
    // The capture is left as the passes saw it last: blackened where found.
    if (!WriteImage(ScratchFile("tmp.png"), capture)) return false;
    matches = std::move(found);
    return !matches.empty();
  });
}
