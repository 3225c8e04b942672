// How values enter bodies, queries and relay bodies.
#include <gtest/gtest.h>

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

TEST(QueryEscape, DigitsStayAndEverythingElseIsEncoded) {
  EXPECT_EQ(QueryEscape(CString("12345")), CString("12345"));
  EXPECT_EQ(QueryEscape(CString("a-b_c.d~e")), CString("a-b_c.d~e"));
  EXPECT_EQ(QueryEscape(CString("1&size=1")), CString("1%26size%3D1"));
  EXPECT_EQ(QueryEscape(CString("组 1")), CString("%E7%BB%84%201"));
}

TEST(RelayBody, OrdinaryValuesGiveTheTemplateBytes) {
  EXPECT_EQ(RelayBody(CString("command/pad/screenshot"), 3, CString("{\"padCodes\":[\"AC22030010001\"]}")),
            CString(R"({"act":"command/pad/screenshot","auth_ver":3, "params":"{\"padCodes\":[\"AC22030010001\"]}"})"));
  EXPECT_EQ(ResetDeviceBody(CString("ABC")),
            CString(R"({"act":"distribute/device/reset","auth_ver":2, "params":"{\"padCode\":\"ABC\"}"})"));
}

TEST(RawMember, ReadsBetweenMarkerAndNextQuote) {
  const CString answer(R"(HTTP/1.1 200 OK

{"code":1,"msg":"登录成功","data":{"apiAuth":"tok\/en","state":""}})");
  EXPECT_EQ(FindRawMember(answer, u"apiAuth"), CString("tok\\/en"));
  EXPECT_EQ(FindRawMember(answer, u"state"), CString());
  EXPECT_FALSE(FindRawMember(answer, u"qrUrl"));
  EXPECT_EQ(WithoutBackslashes(CString("http:\\/\\/h\\/q.png")), CString("http://h/q.png"));
}

}  // namespace
