#include "json_writer.h"

#include <gtest/gtest.h>
#include <json/json.h>

namespace cloudsim {
namespace {

// Escapes stand between plain runs, at either end and side by side; the
// text reads back as written.
TEST(JsonWriter, StringsKeepTheServiceStyleAndReadBackWhole) {
  struct Case {
    std::string text;
    const char* written;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain 云手机", R"("plain 云手机")"},
      {"http://a/b", R"("http:\/\/a\/b")"},
      {"\"quoted\"", R"("\"quoted\"")"},
      {"a\\b\n\t\r\b\f", R"("a\\b\n\t\r\b\f")"},
      {std::string("x\x01y\x1f", 4), R"("x\u0001y\u001f")"},
  };
  for (const Case& c : cases) {
    JsonWriter w;
    w.BeginObject().Member("k", c.text).Member("n", int64_t{-9007199254740993}).EndObject();
    EXPECT_EQ(w.text(), std::string(R"({"k":)") + c.written + R"(,"n":-9007199254740993})");
    Json::Value back;
    ASSERT_TRUE(Json::Reader().parse(w.text(), back)) << c.written;
    EXPECT_EQ(back["k"].asString(), c.text);
  }
}

}  // namespace
}  // namespace cloudsim
