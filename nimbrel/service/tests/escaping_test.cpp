// How values enter bodies, queries and relay bodies.
#include <gtest/gtest.h>

#include "service/json_body.h"
#include "service/relay_api.h"
#include "service/service_transport.h"

namespace {

TEST(JsonEscape, OrdinaryValuesAreUnchangedAndOthersEscaped) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"demo123", "demo123"},
      {"张三 http://a/b?c=d", "张三 http://a/b?c=d"},
      {"a\"b", "a\\\"b"},
      {"a\\b", "a\\\\b"},
      {"\",\"x\":\"", "\\\",\\\"x\\\":\\\""},
      {"line\nnext\ttab\r", "line\\nnext\\ttab\\r"},
      {"\x01", "\\u0001"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonEscape(CString(c.in)), CString(c.out)) << c.in;
}

// Digits and the marks - _ . ~ pass through, and every other byte is percent-encoded one UTF-8
// byte at a time. So "1&size=1" cannot add a second query parameter, and a space becomes %20.
TEST(QueryEscape, DigitsStayAndEverythingElseIsEncoded) {
  EXPECT_EQ(QueryEscape(CString("12345")), CString("12345"));
  EXPECT_EQ(QueryEscape(CString("a-b_c.d~e")), CString("a-b_c.d~e"));
  EXPECT_EQ(QueryEscape(CString("1&size=1")), CString("1%26size%3D1"));
  EXPECT_EQ(QueryEscape(CString("组 1")), CString("%E7%BB%84%201"));
}

// RelayBody places params as an escaped string member, not as a nested object. ResetDeviceBody
// fixes the act and auth_ver 2 around a padCode. WithoutBackslashes drops each backslash, so
// escaped slashes become a plain URL again.
TEST(RelayBody, OrdinaryValuesGiveTheActBody) {
  EXPECT_EQ(RelayBody(CString("command/pad/screenshot"), 3, CString("{\"padCodes\":[\"AC22030010001\"]}")),
            CString(R"({"act":"command/pad/screenshot","auth_ver":3,"params":"{\"padCodes\":[\"AC22030010001\"]}"})"));
  EXPECT_EQ(ResetDeviceBody(CString("ABC")),
            CString(R"({"act":"distribute/device/reset","auth_ver":2,"params":"{\"padCode\":\"ABC\"}"})"));
  EXPECT_EQ(WithoutBackslashes(CString("http:\\/\\/h\\/q.png")), CString("http://h/q.png"));
}

// Every body is written one way: members in order, texts escaped, numbers as they are.
TEST(JsonBody, MembersInOrderTextsEscapedNumbersBare) {
  EXPECT_EQ(JsonBody({}), CString("{}"));
  EXPECT_EQ(JsonBody({{u"b", CString("1")}, {u"a", CString("x\"y")}}), CString(R"({"b":"1","a":"x\"y"})"));
  EXPECT_EQ(JsonBody({{u"pay_money", JsonNumber{CString("19.9")}}, {u"n", CString("云")}}),
            CString(R"({"pay_money":19.9,"n":"云"})"));
  // IsJsonNumber follows the JSON number grammar: it rejects empty text, a lone sign, leading
  // zeros, a bare dot on either side, a dangling exponent, trailing characters and surrounding
  // blanks.
  for (const char* number : {"0", "19.9", "-1", "1e3", "2.5E-2"}) EXPECT_TRUE(IsJsonNumber(CString(number))) << number;
  for (const char* text : {"", "-", "01", "1.", ".5", "1e", "19.9x", "NaN", "1,2", " 1"})
    EXPECT_FALSE(IsJsonNumber(CString(text))) << text;
}

}  // namespace
