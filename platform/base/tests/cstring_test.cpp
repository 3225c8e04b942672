/*
 * Checks that CString's printf-style formatting matches the printf family and ignores the process
 * locale. It also covers searching, slicing, replacing, trimming, tokenizing and editing, and a
 * UTF-8 round trip that counts UTF-16 units.
 */
#include "base/cstring.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cmath>
#include <limits>

namespace {

TEST(CStringFormat, ConversionsMatchThePrintfFamily) {
  struct Case {
    CString expected, actual;
  };
  // The %s case below takes a wide CString and a narrow char string in one call.
  const CString wide(u"云手机");
  const Case cases[] = {
      {u"42", CString::Formatted(u"%d", 42)},
      {u"-7", CString::Formatted(u"%d", -7)},
      {u"-2147483648", CString::Formatted(u"%d", std::numeric_limits<int>::min())},
      {u"  5|5  |005", CString::Formatted(u"%3d|%-3d|%03d", 5, 5, 5)},
      {u"ffffffff", CString::Formatted(u"%x", -1)},
      {u"00FF80", CString::Formatted(u"%02X%02X%02X", 0, 255, 128)},
      {u"1.23", CString::Formatted(u"%.2f", 1.23456)},
      {u"1.234560", CString::Formatted(u"%f", 1.23456)},
      {u"13", CString::Formatted(u"%.0f", 12.7)},
      {u"-0.50", CString::Formatted(u"%.2f", -0.5)},
      {u"1.500000e+00", CString::Formatted(u"%e", 1.5)},
      {u"云手机: AB1", CString::Formatted(u"%s: %s", wide, "AB1")},
      {u"[ab   ]", CString::Formatted(u"[%-5s]", u"ab")},
      {u"x", CString::Formatted(u"%c", u'x')},
      {u"100%", CString::Formatted(u"%d%%", 100)},
      {u"12345678901", CString::Formatted(u"%I64d", 12345678901LL)},
      {u"missing ", CString::Formatted(u"missing %s")},
  };
  // Both sides are compared as UTF-8 so that a failure prints readable text.
  for (const auto& c : cases) EXPECT_EQ(c.expected.ToUtf8(), c.actual.ToUtf8());
}

TEST(CStringFormat, IgnoresTheProcessLocale) {
  // A locale with a decimal comma must not change the text written.
  const char* old = setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  // The check runs only if one of these decimal-comma locales is installed; setlocale returns null
  // otherwise.
  if (setlocale(LC_NUMERIC, "de_DE.UTF-8") || setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
    EXPECT_EQ(CString::Formatted(u"%.2f", 3.5).ToUtf8(), "3.50");
  }
  // The locale is restored before the NaN check, which must print "nan" in any locale.
  setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(CString::Formatted(u"%.1f", std::nan("")).ToUtf8(), "nan");
}

TEST(CStringEdit, FindMidReplaceTrimTokenize) {
  CString s(u"key=value;key=other;");
  // Starting at 1 skips the "key=" at 0, so the next match is at 10.
  EXPECT_EQ(s.Find(u"key=", 1), 10);
  EXPECT_EQ(s.Find(u';'), 9);
  // A start position past the end gives -1 rather than failing.
  EXPECT_EQ(s.Find(u"x", 99), -1);
  EXPECT_EQ(s.Mid(4, 5), u"value");
  // The count is clamped to the end: only the one character at 19 remains.
  EXPECT_EQ(s.Mid(19, 100), u";");
  EXPECT_EQ(s.Left(-3), u"");
  EXPECT_EQ(s.Right(6), u"other;");
  EXPECT_EQ(s.ReverseFind(u'='), 13);
  // Replace returns how many matches it replaced, here 2.
  EXPECT_EQ(s.Replace(u"key", u"k"), 2);
  EXPECT_EQ(s, u"k=value;k=other;");

  CString t(u"  \t padded \r\n");
  // With no argument, Trim strips spaces, tabs, CR and LF from both ends.
  EXPECT_EQ(t.Trim(), u"padded");
  CString slashes(u"//a/b//");
  EXPECT_EQ(slashes.Trim(u'/'), u"a/b");

  CString list(u",a,,b");
  int pos = 0;
  // Empty fields between delimiters are skipped, so ",a,,b" yields "a" and then "b". A further
  // call returns empty and sets pos to -1.
  EXPECT_EQ(list.Tokenize(u",", pos), u"a");
  EXPECT_EQ(list.Tokenize(u",", pos), u"b");
  EXPECT_EQ(list.Tokenize(u",", pos), u"");
  EXPECT_EQ(pos, -1);

  CString d(u"abcdef");
  // Removing two characters from 1 leaves "adef"; inserting at 0 then gives ">adef".
  d.Delete(1, 2);
  d.Insert(0, u'>');
  EXPECT_EQ(d, u">adef");
  EXPECT_EQ(CString(u"ABC").CompareNoCase(u"abc"), 0);
  EXPECT_EQ(CString(u"MiXeD").MakeLower(), u"mixed");
}

TEST(CStringText, Utf8RoundTrip) {
  const CString s("云手机 😀");
  // The three ideographs and the blank take one unit each and the emoji takes two, giving 6.
  EXPECT_EQ(s.GetLength(), 6);  // three BMP units, a blank and a surrogate pair
  EXPECT_EQ(s.ToUtf8(), "云手机 😀");
}

}  // namespace
