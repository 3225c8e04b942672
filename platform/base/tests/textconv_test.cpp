#include "base/textconv.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConv, RoundTripsAcrossAllPlanes) {
  const std::string utf8 = "a\xC3\xA9\xE4\xBA\x91\xF0\x9F\x98\x80";  // a é 云 😀
  std::u16string u16;
  ASSERT_TRUE(yc::Utf8ToUtf16(utf8, u16));
  EXPECT_EQ(u16, (std::u16string{u'a', 0xE9, 0x4E91, 0xD83D, 0xDE00}));
  std::string back;
  ASSERT_TRUE(yc::Utf16ToUtf8(u16, back));
  EXPECT_EQ(back, utf8);
  std::wstring wide;
  ASSERT_TRUE(yc::Utf16ToWide(u16, wide));
  EXPECT_EQ(wide, L"a\u00E9\u4E91\U0001F600");
  std::u16string again;
  ASSERT_TRUE(yc::WideToUtf16(wide, again));
  EXPECT_EQ(again, u16);
}

TEST(TextConv, StrictFormsRefuseMalformedInput) {
  std::u16string u16 = u"keep";
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ab\xE4\xBA", "\xFF"}) {
    EXPECT_FALSE(yc::Utf8ToUtf16(bad, u16)) << bad;
    EXPECT_TRUE(u16.empty());
  }
  std::string utf8;
  EXPECT_FALSE(yc::Utf16ToUtf8(std::u16string{u'a', 0xD800}, utf8));
  EXPECT_FALSE(yc::Utf16ToUtf8(std::u16string{0xDC00, u'a'}, utf8));
}

TEST(TextConv, LenientFormsReplaceMalformedUnits) {
  EXPECT_EQ(yc::FromUtf8("a\xFF" "b"), (std::u16string{u'a', 0xFFFD, u'b'}));
  EXPECT_EQ(yc::ToUtf8(std::u16string{u'a', 0xD800}), "a\xEF\xBF\xBD");
  EXPECT_EQ(yc::FromWide(std::wstring{L'a', wchar_t(0xD800), wchar_t(0x110000), L'\U0001F600'}),
            (std::u16string{u'a', 0xFFFD, 0xFFFD, 0xD83D, 0xDE00}));
  EXPECT_EQ(yc::ToWide(std::u16string{u'a', 0xDC00, 0xD83D, 0xDE00, 0xD800}),
            (std::wstring{L'a', wchar_t(0xFFFD), L'\U0001F600', wchar_t(0xFFFD)}));
}

TEST(TextConv, UntilNulCutsAtFirstNul) {
  EXPECT_EQ(yc::UntilNul(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(yc::UntilNul(std::u16string_view(u"ab\0cd", 5)), u"ab");
  // The NUL at every place of a text longer than the wide loads.
  for (size_t at = 0; at < 40; ++at) {
    std::u16string text(40, u'x');
    text[at] = 0;
    EXPECT_EQ(yc::UntilNul(std::u16string_view(text)).size(), at);
  }
}

// Long ASCII runs go through wide loads; a special unit at every place of
// them, and runs of every length, must convert as one unit at a time would.
TEST(TextConv, LongAsciiRunsConvertLikeSingleUnits) {
  struct Special {
    std::u16string unit;
    std::string utf8;
  };
  const Special specials[] = {{u"\u00E9", "\xC3\xA9"},
                              {u"\u4E91", "\xE4\xBA\x91"},
                              {std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
                              {std::u16string{0xD800}, "\xEF\xBF\xBD"},
                              {std::u16string{u'\x7F'}, "\x7F"}};
  for (const Special& special : specials) {
    for (size_t at = 0; at <= 40; ++at) {
      std::u16string text(at, u'a');
      std::string utf8(at, 'a');
      text += special.unit;
      utf8 += special.utf8;
      text += std::u16string(40 - at, u'b');
      utf8 += std::string(40 - at, 'b');
      EXPECT_EQ(yc::ToUtf8(text), utf8) << at;
      char buffer[200];
      size_t read = 0;
      EXPECT_EQ(std::string(buffer, yc::ToUtf8UntilNul(text, buffer, read)), utf8) << at;
      EXPECT_EQ(read, text.size());
      if (special.unit != std::u16string{0xD800}) {
        EXPECT_EQ(yc::FromUtf8(utf8), text) << at;
      }

      text[at / 2] = 0;
      EXPECT_EQ(std::string(buffer, yc::ToUtf8UntilNul(text, buffer, read)), utf8.substr(0, at / 2)) << at;
      EXPECT_EQ(read, at / 2);
    }
  }
}

// Converted in pieces of any size, each cut where Utf8CompletePrefix says
// and the rest carried into the next, text reads as it reads whole: whole
// characters of every length, malformed and cut ones, stray continuation
// bytes and a NUL.
TEST(Utf8Pieces, ReadAsTheWholeReads) {
  const std::string whole = std::string("a\xC3\xA9 \xE4\xBA\x91\xF0\x9F\x98\x80|\xFF\x80\x80\x80\x80|\xE4\xBA|") +
                            std::string(1, '\0') + "\xC3(\xF0\x9F\x98|\xE4\xBA";
  for (size_t piece = 1; piece <= 9; ++piece) {
    std::u16string out;
    std::string carried;
    for (size_t at = 0; at < whole.size(); at += piece) {
      carried += whole.substr(at, piece);
      const size_t complete = yc::Utf8CompletePrefix(carried);
      yc::AppendFromUtf8(std::string_view(carried).substr(0, complete), out);
      carried.erase(0, complete);
    }
    yc::AppendFromUtf8(carried, out);
    EXPECT_EQ(out, yc::FromUtf8(whole)) << "pieces of " << piece;
  }
}

}  // namespace
