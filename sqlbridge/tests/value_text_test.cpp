// Values decoded on the quick path read exactly as the general UTF-8
// conversion reads them, malformed bytes included.
#include <gtest/gtest.h>

#include <string>

#include "base/textconv.h"
#include "statement_text.h"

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

}  // namespace
