/*
 * Tests the text helpers: conversions between byte, wide and CString text, number and colour
 * formatting, marker search, GUID generation and the UK_IsChinese threshold. Expected values
 * follow the rules in the code, such as cutting at the first NUL and replacing what has no
 * encoding with U+FFFD.
 */
#include <gtest/gtest.h>

#include <set>

#include "utilkit.h"

namespace {

using namespace std::string_literals;

TEST(UtilkitText, EveryDirectionConvertsEmptyAndCutsAtNul) {
  // Outputs start as "old" so each check shows that the call replaced them rather than appending.
  std::wstring wide = L"old";
  std::string bytes = "old";
  CString text = u"old";
  EXPECT_EQ(UK_MbcsToUnicode("", wide), 1);
  EXPECT_EQ(wide, L"");
  // The s-suffixed literals keep the embedded NUL inside the string, so the cut at it is really
  // tested.
  EXPECT_EQ(UK_Utf8ToUnicode("ab\0cd"s, wide), 1);
  EXPECT_EQ(wide, L"ab");
  EXPECT_EQ(UK_MbcsToUtf8("ab\0cd"s, bytes), 1);
  EXPECT_EQ(bytes, "ab");
  EXPECT_EQ(UK_UnicodeToMbcs(L"ab\0cd"s, bytes), 1);
  EXPECT_EQ(bytes, "ab");
  EXPECT_EQ(UK_UnicodeToUtf8(L"", bytes), 1);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(UK_Utf8ToMbcs("ab\0cd"s, bytes), 1);
  EXPECT_EQ(bytes, "ab");
  EXPECT_EQ(UK_MbcsToString("ab\0cd"s, text), 1);
  EXPECT_EQ(text, u"ab");
  EXPECT_EQ(UK_MbcsToString("ab\0cd"s), u"ab");
  EXPECT_EQ(UK_Utf8ToString("", text), 1);
  EXPECT_EQ(text, u"");
  EXPECT_EQ(UK_UnicodeToString(L"ab\0cd"s, text), 1);
  EXPECT_EQ(text, u"ab");
  EXPECT_EQ(UK_StringToMbcs(CString(u"ab\0cd"s), bytes), 1);
  EXPECT_EQ(bytes, "ab");
  EXPECT_EQ(UK_StringToMbcs(CString(u"ab\0cd"s)), "ab");
  EXPECT_EQ(UK_StringToUnicode(CString(u"ab\0cd"s), wide), 1);
  EXPECT_EQ(wide, L"ab");
  EXPECT_EQ(UK_StringToUtf8(CString(u""), bytes), 1);
  EXPECT_EQ(bytes, "");
}

TEST(UtilkitText, ConvertsOutsideTheBmpAndReplacesWhatCannotBeRepresented) {
  const std::string utf8 = "\xE4\xBA\x91\xF0\x9F\x98\x80";  // 云 😀
  CString text;
  ASSERT_EQ(UK_Utf8ToString(utf8, text), 1);
  // The character outside the BMP becomes a surrogate pair in CString's UTF-16.
  EXPECT_EQ(text.str(), (std::u16string{0x4E91, 0xD83D, 0xDE00}));
  std::wstring wide;
  ASSERT_EQ(UK_StringToUnicode(text, wide), 1);
  // The wide form holds that character as a single wchar_t.
  EXPECT_EQ(wide, L"\u4E91\U0001F600");
  std::string back;
  ASSERT_EQ(UK_UnicodeToUtf8(wide, back), 1);
  EXPECT_EQ(back, utf8);

  // A lone surrogate has no UTF-8 form: it becomes U+FFFD and the call succeeds.
  std::string bytes;
  EXPECT_EQ(UK_StringToMbcs(CString(std::u16string{u'a', 0xD800, u'b'}), bytes), 1);
  EXPECT_EQ(bytes, "a\xEF\xBF\xBD" "b");
  // 0x110000 lies past the last Unicode code point, so it has no encoding and becomes U+FFFD.
  EXPECT_EQ(UK_UnicodeToMbcs(std::wstring{L'a', static_cast<wchar_t>(0x110000)}, bytes), 1);
  EXPECT_EQ(bytes, "a\xEF\xBF\xBD");
  // Invalid UTF-8 is read as U+FFFD too.
  EXPECT_EQ(UK_MbcsToString("a\xFF" "b").str(), (std::u16string{u'a', 0xFFFD, u'b'}));
  std::string ascii;
  // ASCII passes through unchanged, since its bytes are the same in both forms.
  EXPECT_EQ(UK_MbcsToUtf8("plain ascii", ascii), 1);
  EXPECT_EQ(ascii, "plain ascii");
}

TEST(UtilkitText, FormatsNumbers) {
  struct Case { double value; int type; const char16_t* text; };
  // Types 0 to 3 pick that many decimals; any other type, 7 or -1 here, uses %f with six. 12.7
  // rounds to 13 with no decimals.
  for (const Case& c : {Case{1.23456, 2, u"1.23"}, Case{1.23456, 7, u"1.234560"}, Case{1.23456, -1, u"1.234560"},
                        Case{12.7, 0, u"13"}, Case{-0.25, 1, u"-0.2"}, Case{2.0005, 3, u"2.001"},
                        Case{1e300, 0, nullptr}}) {
    // With %.0f, 1e300 prints as 301 digits; only the length is checked because its low digits
    // come from the binary value.
    const CString got = UK_DoubleToString(c.value, c.type);
    if (c.text) EXPECT_EQ(got, c.text) << c.value << " type " << c.type;
    else EXPECT_EQ(got.GetLength(), 301) << "a large value is never cut";
  }
  // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit in int before negation.
  EXPECT_EQ(UK_IntToString(-2147483647 - 1), u"-2147483648");
  EXPECT_EQ(UK_IntToString(0), u"0");
}

TEST(UtilkitText, FindStrTakesTheValueBetweenMarkers) {
  struct Case { int start; const char16_t* begin; const char16_t* end; int result; const char16_t* out; };
  // In "key=value;" the value begins at 4 and ";" sits at 9. A missing end marker leaves out empty
  // but still returns 4; a start below 0 or past the length gives -1; start 10 with an empty begin
  // marker returns 10.
  for (const Case& c : {Case{0, u"key=", u";", 4, u"value"}, Case{0, u"key=", u"#", 4, u""},
                        Case{0, u"x=", u";", -1, u""}, Case{5, u"key=", u";", -1, u""},
                        Case{-1, u"key=", u";", -1, u""}, Case{11, u"", u";", -1, u""},
                        Case{10, u"", u";", 10, u""}}) {
    // out starts non-empty to show that every call clears it first.
    CString out = u"stale";
    EXPECT_EQ(UK_FindStr(u"key=value;", c.start, c.begin, c.end, out), c.result) << CString(c.begin) << " from " << c.start;
    EXPECT_EQ(out, c.out);
  }
}

TEST(UtilkitText, ColoursRoundTripRedFirst) {
  // The first two hex digits are red in the low byte: ff, 80, 00 give 0x80FF = 33023.
  EXPECT_EQ(UK_StringToColor(u"ff8000"), 33023u);
  EXPECT_EQ(UK_ColorToString(33023), u"ff8000");
  // The top byte of the value is ignored.
  EXPECT_EQ(UK_ColorToString(0xFF123456), u"563412");
  struct Case { const char16_t* text; unsigned value; };
  // Parsing stops at the first non-hex character: '#' and "zz" give 0, "12g456" keeps 0x12, and
  // "123" reads 0x12, then 0x3 into the second byte, giving 0x0312.
  for (const Case& c : {Case{u"#ff8000", 0}, Case{u"", 0}, Case{u"zz", 0}, Case{u"ABCDEF", 0xEFCDAB},
                        Case{u"f", 0x0F}, Case{u"12g456", 0x12}, Case{u"123", 0x0312}}) {
    EXPECT_EQ(UK_StringToColor(c.text), c.value) << CString(c.text);
  }
}

TEST(UtilkitText, GuidsAreVersionFourUpperCaseAndDistinct) {
  std::set<CString> seen;
  for (int i = 0; i < 50; ++i) {
    const CString g = UK_CreateGUID();
    ASSERT_EQ(g.GetLength(), 36);
    for (int k = 0; k < 36; ++k) {
      // Dashes sit at 8, 13, 18 and 23 in the 8-4-4-4-12 layout; every other character is an
      // upper-case hex digit.
      if (k == 8 || k == 13 || k == 18 || k == 23) {
        EXPECT_EQ(g[k], u'-');
      } else {
        const char16_t c = g[k];
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << g;
      }
    }
    // Position 14 holds the version digit and position 19 the variant digit, which must be 8, 9, A
    // or B.
    EXPECT_EQ(g[14], u'4');
    EXPECT_NE(std::u16string(u"89AB").find(g[19]), std::u16string::npos);
    seen.insert(g);
  }
  // Fifty calls must give fifty distinct values.
  EXPECT_EQ(seen.size(), 50u);
}

TEST(UtilkitText, IsChineseComparesWithTwoHundred) {
  // The threshold is 200: 199 gives 0 and every value from 200 up, including 0xFFFF, gives 1.
  EXPECT_EQ(UK_IsChinese(199), 0);
  EXPECT_EQ(UK_IsChinese(200), 1);
  EXPECT_EQ(UK_IsChinese(0x4E2D), 1);
  EXPECT_EQ(UK_IsChinese(0xFFFF), 1);
}

}  // namespace
