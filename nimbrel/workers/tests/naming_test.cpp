// File and object names built from outside data.
#include <gtest/gtest.h>

#include <climits>

#include "workers/preview_files.h"
#include "workers/upload_task.h"

namespace {

// The extension comes only from the last path component, after its last dot, at most ten
// characters with no space or query sign. So "/home/u.d/README" gets none, "archive.tar.gz" keeps
// ".gz", and eleven letters give none.
TEST(UploadObjectName, ExtensionComesFromTheFileNameOnly) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/home/u/app.apk", "G.apk"},
      {"C:\\files\\Photo.JPG", "G.JPG"},
      {"/home/u/README", "G"},
      {"/home/u.d/README", "G"},
      {"C:\\a.b\\README", "G"},
      {"/tmp/archive.tar.gz", "G.gz"},
      {"/tmp/trailing.", "G"},
      {"/tmp/x.abcdefghij", "G.abcdefghij"},
      {"/tmp/x.abcdefghijk", "G"},
      {"/tmp/x.a/b", "G"},
      {"/tmp/x.a?b=1", "G"},
      {"/tmp/x.ap k", "G"},
  };
  for (const auto& c : cases) EXPECT_EQ(UploadObjectName(CString("G"), CString(c.path)), CString(c.name)) << c.path;
}

// The cases expect transferred * 100 / total truncated, so 1/3 gives 33 and 5/-1 gives -500.
// INT_MIN stands for a zero total or a result beyond int, as with INT64_MAX/10.
TEST(UploadPercent, TruncatedQuotientAndTheLowestIntegerWhenItHasNoIntValue) {
  const struct {
    int64_t transferred, total;
    int percent;
  } cases[] = {
      {0, 0, INT_MIN},   {5, 0, INT_MIN},     {0, 10, 0},    {1, 3, 33},    {999, 1000, 99},
      {1000, 1000, 100}, {21, 20, 105},       {5, -1, -500}, {INT64_MAX, 10, INT_MIN},
      {INT64_MIN, 10, INT_MIN},
  };
  for (const auto& c : cases)
    EXPECT_EQ(UploadPercent(c.transferred, c.total), c.percent) << c.transferred << "/" << c.total;
}

TEST(PreviewFiles, PhoneCodesBecomeFileNamesOnlyWhenSafe) {
  const struct {
    const char* code;
    bool safe;
  } cases[] = {{"AB1", true},      {"AC21010010001", true}, {"a_b-C9", true}, {"", false},
               {"../AB1", false},  {"AB/1", false},         {"AB\\1", false}, {"AB 1", false},
               {"AB1.png", false}, {"云手机", false},        {"AB1\n", false}};
  // Each code is checked directly and again through PreviewFilePath, which must return an empty
  // text for an unsafe code.
  for (const auto& c : cases) {
    EXPECT_EQ(IsSafePadCode(CString(c.code)), c.safe) << c.code;
    EXPECT_EQ(PreviewFilePath(CString("/cache/"), CString(c.code)).IsEmpty(), !c.safe) << c.code;
  }
  // Sixty-four characters is the longest code accepted; one more is refused.
  EXPECT_TRUE(IsSafePadCode(CString(std::string(64, 'A'))));
  EXPECT_FALSE(IsSafePadCode(CString(std::string(65, 'A'))));
  // A directory given without its trailing slash still gets one before the file name.
  EXPECT_EQ(PreviewFilePath(CString("/cache"), CString("AB1")), CString("/cache/AB1.png"));
}

// IsPreviewOf must match the whole file name, so a code that prefixes another, or sits at the end
// of a longer name, never claims that file.
TEST(PreviewFiles, CodesThatArePrefixesOfOthersKeepTheirOwnFiles) {
  const CString dir("/cache/phone_preview/");
  const CString ab1 = PreviewFilePath(dir, CString("AB1"));
  const CString ab12 = PreviewFilePath(dir, CString("AB12"));
  EXPECT_NE(ab1, ab12);
  EXPECT_TRUE(IsPreviewOf(ab1, CString("AB1")));
  EXPECT_FALSE(IsPreviewOf(ab12, CString("AB1")));
  EXPECT_TRUE(IsPreviewOf(ab12, CString("AB12")));
  EXPECT_FALSE(IsPreviewOf(ab1, CString("AB12")));
  EXPECT_FALSE(IsPreviewOf(CString("/cache/XAB1.png"), CString("AB1")));
  EXPECT_FALSE(IsPreviewOf(CString(""), CString("AB1")));
}

}  // namespace
