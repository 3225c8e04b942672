/*
 * Tests the profile file functions against files in a temporary directory: writers on several
 * threads, how integers are parsed, and a write after a last line that ends in a lone CR. Each
 * case builds its file, calls ProfileWrite, ProfileRead or ProfileGetInt, and checks what reads
 * back.
 */
#include "base/profile.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "temp_dir.h"

namespace {

TEST(Profile, ConcurrentWritersLoseNoUpdate) {
  yctest::TempDir dir;
  const std::string file = dir.file("shared.ini");
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    // Thread t owns the letter 'a'+t and pairs it with 'A'+i, so the four threads write 100
    // distinct keys into one section. A write that loads the file before another thread's write
    // lands, and then saves over it, would drop a key, and the checks after the joins would see
    // -1.
    writers.emplace_back([&file, t] {
      for (int i = 0; i < 25; ++i) {
        const std::u16string key = u"k" + std::u16string(1, static_cast<char16_t>(u'a' + t)) +
                                   std::u16string(1, static_cast<char16_t>(u'A' + i));
        yc::ProfileWrite(file, u"S", key, u"1");
      }
    });
  }
  for (auto& w : writers) w.join();
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 25; ++i) {
      const std::u16string key = u"k" + std::u16string(1, static_cast<char16_t>(u'a' + t)) +
                                 std::u16string(1, static_cast<char16_t>(u'A' + i));
      EXPECT_EQ(yc::ProfileGetInt(file, u"S", key, -1), 1);
    }
}

TEST(Profile, ReadsIntegersAsTheProfileReaderDoes) {
  yctest::TempDir dir;
  const std::string file = dir.file("n.ini");
  yctest::WriteFile(file, "\xEF\xBB\xBF[N]\nplain=42\nsigned=-7\ntail=12abc\nword=abc\nbig=99999999999\nnone=\n");
  struct Case { const char16_t* key; int value; };
  // These cases show how ProfileGetInt reads a value. It takes a sign and the leading digits and
  // stops at the first other character. It gives 0 when there are no digits or the value is empty,
  // holds a value too large for int at 2147483647, and returns the default only when the key is
  // absent.
  for (const Case& c : {Case{u"plain", 42}, Case{u"signed", -7}, Case{u"tail", 12}, Case{u"word", 0},
                        Case{u"big", 2147483647}, Case{u"none", 0}, Case{u"missing", 9}})
    EXPECT_EQ(yc::ProfileGetInt(file, u"N", c.key, 9), c.value);
  ASSERT_TRUE(yc::ProfileWrite(file, u"N", u"plain", u"1"));
  EXPECT_EQ(yctest::ReadFile(file).substr(0, 3), "\xEF\xBB\xBF") << "the byte-order mark stays";
}

// A lone CR at the end of a file is part of the last line, so a section
// added after it starts a line of its own and reads back.
TEST(Profile, WriteAfterALoneCarriageReturnReadsBack) {
  yctest::TempDir dir;
  const std::string file = dir.file("cr.ini");
  yctest::WriteFile(file, "[Login]\r\nUser=demo\r");
  ASSERT_TRUE(yc::ProfileWrite(file, u"Window", u"Left", u"120"));
  EXPECT_EQ(yc::ProfileRead(file, u"Window", u"Left"), std::u16string(u"120"));
  EXPECT_TRUE(yc::ProfileRead(file, u"Login", u"User").has_value());
}

}  // namespace
