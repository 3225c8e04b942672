// Every export reports bad input and unwritable targets as 0 and leaves the
// target as it was.
#include <algorithm>
#include <functional>
#include <vector>
#include <opencv2/core.hpp>

#include "pixmatch/pixmatch.h"
#include "pixmatch_fixture.h"
#include "png_fixture.h"
#include "support/temp_dir.h"

namespace {

using Export = std::function<int(CString source, CString target)>;

// Pairs an export with the label streamed into failure messages.
struct Named {
  const char* name;
  Export run;
};

// Every argument other than source and target is valid for the 8 x 8 good.png, so only those two
// decide the result. DrawImage takes the source as both background and overlay.
const Named kExports[] = {
    {"Landscape", [](CString s, CString t) { return PM_CV_Landscape(s, t); }},
    {"Resize", [](CString s, CString t) { return PM_CV_Resize(s, t, tagSIZE{4, 4}); }},
    {"DrawCircle", [](CString s, CString t) { return PM_CV_DrawCircle(s, t, CPoint(3, 3), 2, 0, 1); }},
    {"DrawRect", [](CString s, CString t) { return PM_CV_DrawRect(s, t, CRect(1, 1, 4, 4), 0, 1); }},
    {"DrawText", [](CString s, CString t) { return PM_CV_DrawText(s, t, CString("a"), 0, 0.5, CPoint(1, 6)); }},
    {"DrawImage (background)", [](CString s, CString t) { return PM_CV_DrawImage(s, s, t, CPoint(0, 0)); }},
};

class FailuresTest : public PixmatchTest {
 protected:
  FailuresTest() {
    // notes.png has an image extension but text content, so only decoding can reject it.
    good_ = Save("good.png", Solid(8, 8, {1, 2, 3}));
    yctest::WriteFile(File("notes.png"), "not an image");
  }
  CString good_;
};

TEST_F(FailuresTest, UnreadableSourcesGiveZeroAndNoTarget) {
  // 36 million pixels in a few kilobytes: just past the bound, refused
  // before anything is decoded.
  yctest::WriteFile(File("bomb.png"), yctest::BlackPng(6000, 6000));
  // The empty name and the lone surrogate fail in ToFilePath, and the rest fail when read. Each
  // must give 0 and create no out.png.
  const std::pair<const char*, CString> sources[] = {
      {"missing", Path("missing.png")},
      {"not an image", Path("notes.png")},
      {"more pixels than may be decoded", Path("bomb.png")},
      {"a folder", CString::FromUtf8(std::filesystem::current_path().string())},
      {"empty path", CString()},
      {"broken UTF-16", CString(std::u16string(1, char16_t(0xD800)))},
  };
  for (const Named& e : kExports) {
    for (const auto& [what, source] : sources) {
      EXPECT_EQ(e.run(source, Path("out.png")), 0) << e.name << ": " << what;
      EXPECT_FALSE(Exists("out.png")) << e.name << ": " << what;
    }
  }
}

TEST_F(FailuresTest, UnwritableTargetsGiveZero) {
  std::filesystem::create_directory(File("taken.png"));
  // A missing folder fails when the temporary sibling is opened. No extension and .xyz fail before
  // any file is created. The folder in the way fails when rename cannot replace a directory with a
  // file.
  const std::pair<const char*, CString> targets[] = {
      {"missing folder", Path("no/such/folder/out.png")},
      {"no extension", Path("out")},
      {"unknown format", Path("out.xyz")},
      {"a folder in the way", Path("taken.png")},
  };
  for (const Named& e : kExports) {
    for (const auto& [what, target] : targets) {
      EXPECT_EQ(e.run(good_, target), 0) << e.name << ": " << what;
    }
  }
  // None of the failed targets leaves a file behind, and the folder stays a folder.
  EXPECT_FALSE(Exists("no"));
  EXPECT_FALSE(Exists("out"));
  EXPECT_FALSE(Exists("out.xyz"));
  EXPECT_TRUE(std::filesystem::is_directory(File("taken.png")));
}

TEST_F(FailuresTest, AFailedWriteLeavesTheOldTargetWhole) {
  yctest::WriteFile(File("old.xyz"), "keep");
  for (const Named& e : kExports) {
    // The .xyz format fails at encoding, before any temporary file exists, so the old bytes stay.
    EXPECT_EQ(e.run(good_, Path("old.xyz")), 0) << e.name;
    EXPECT_EQ(yctest::ReadFile(File("old.xyz")), "keep") << e.name;
  }
  // Nothing half-written or temporary is left beside the target.
  std::vector<std::string> names;
  // Temporary siblings begin with a dot, and directory_iterator lists such names too, so any
  // sibling left behind would show up here.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"good.png", "notes.png", "old.xyz"}));
}

TEST_F(FailuresTest, OverlayMustBeReadable) {
  // A readable background is not enough: a missing or undecodable overlay also gives 0.
  EXPECT_EQ(PM_CV_DrawImage(good_, Path("missing.png"), Path("out.png"), CPoint(0, 0)), 0);
  EXPECT_EQ(PM_CV_DrawImage(good_, Path("notes.png"), Path("out.png"), CPoint(0, 0)), 0);
  EXPECT_FALSE(Exists("out.png"));
}

TEST_F(FailuresTest, OpenCvRefusalsBecomeZero) {
  // OpenCV throws for lines thicker than it draws; nothing escapes the export.
  EXPECT_EQ(PM_CV_DrawCircle(good_, Path("out.png"), CPoint(3, 3), 2, 0, 1 << 20), 0);
  // kThickest bounds only the clamping margin; the thickness itself still reaches cv::rectangle
  // unchanged.
  EXPECT_EQ(PM_CV_DrawRect(good_, Path("out.png"), CRect(1, 1, 4, 4), 0, 1 << 20), 0);
  EXPECT_FALSE(Exists("out.png"));
}

}  // namespace
