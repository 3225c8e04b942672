// Values decoded on the quick path read exactly as the general UTF-8
// conversion reads them, malformed bytes included.
#include <gtest/gtest.h>

#include <string>

#include "base/textconv.h"
#include "value_text.h"

namespace {

TEST(ValueText, ReadsAsTheGeneralConversion) {
  const std::string cases[] = {
      "",
      "plain ascii 12345",
      "云手机 42",
      std::string("nul\0inside", 10),
      "\xC3\xA9t\xC3\xA9",          // two-byte characters
      "\xF0\x9F\x98\x80 emoji",     // four bytes: a surrogate pair
      "\xC0\xAF",                   // overlong
      "\xE0\x80\xAF",               // overlong, three bytes
      "\xED\xA0\x80",               // a surrogate's encoding
      "\xE4\xB8",                   // cut short at the end
      "\xE4x\xB8\x80",              // a lead byte without its continuation
      "\xFF\xFE binary",            // never valid
      "\x80 stray continuation",
      "\xF4\x90\x80\x80",           // above U+10FFFF
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(sb::FromServerText(bytes.data(), bytes.size()).str(), yc::FromUtf8(bytes));
  }
}

// Values are decoded on the stack up to a size and ASCII is read in words of
// four and eight, so every kind of character is tried where a word or the
// stack ends.
TEST(ValueText, CharactersAtTheEdgesOfTheQuickPaths) {
  const std::string characters[] = {"", "x", "\xC3\xA9", "\xE4\xBA\x91", "\xF0\x9F\x98\x80", "\xFF", "\xE4\xB8"};
  const size_t asciiBefore[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 253, 254, 255, 256, 257, 1000};
  for (size_t before : asciiBefore) {
    for (const std::string& character : characters) {
      for (const std::string& after : {std::string(), std::string("tail"), std::string(300, '7')}) {
        const std::string bytes = std::string(before, 'a') + character + after;
        SCOPED_TRACE(testing::Message() << before << " ASCII bytes, then " << testing::PrintToString(character)
                                        << ", then " << after.size() << " bytes");
        EXPECT_EQ(sb::FromServerText(bytes.data(), bytes.size()).str(), yc::FromUtf8(bytes));
      }
    }
  }
}

}  // namespace
