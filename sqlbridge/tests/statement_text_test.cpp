// A statement's length as sent, counted without converting it, is the
// length of its converted text, and the same texts are refused.
#include <gtest/gtest.h>

#include <string>

#include "statement_text.h"

namespace {

TEST(StatementText, CountedSizeIsTheConvertedSize) {
  const std::u16string cases[] = {
      u"",
      u"SELECT 1",
      u"INSERT INTO t VALUES ('C:\\data\\云手机')",  // backslashes go doubled
      u"\\\\\\",
      u"é ß \u07FF \u0800 \uFFFF",                    // the edges of two and three bytes
      u"\U0001F600 \U0010FFFF",                       // surrogate pairs: four bytes
      std::u16string(u"nul\0inside", 10),             // refused
      u"lone \xD83D high",                            // refused
      u"lone \xDE00 low",                             // refused
      u"cut short \xD83D",                            // refused
      u"\xDE00\xD83D reversed pair",                  // refused
  };
  for (const std::u16string& text : cases) {
    SCOPED_TRACE(std::to_string(text.size()) + " units");
    std::string converted;
    const bool accepted = sb::ToStatementText(CString(text), converted);
    const std::optional<size_t> counted = sb::StatementTextSize(text);
    ASSERT_EQ(counted.has_value(), accepted);
    if (accepted) {
      EXPECT_EQ(*counted, converted.size());
    }
  }
}

}  // namespace
