// Parsing answers and reading members by path with their JSON kinds checked.
#include <gtest/gtest.h>

#include "service/service_json.h"

namespace {

// The failure is recorded, but the test carries on with whatever root holds.
Json::Value Parsed(const std::string& body) {
  Json::Value root;
  EXPECT_TRUE(ParseServiceJson(CString(body), root)) << body;
  return root;
}

// The body is the answer: the service's object, starting with its code, and
// nothing around it but blanks.
TEST(ParseServiceJson, TheBodyIsTheServicesObjectAndNothingElse) {
  Json::Value root;
  EXPECT_TRUE(ParseServiceJson(CString(R"({"code":1,"data":{"x":2}})"), root));
  EXPECT_EQ(root["data"]["x"].asInt(), 2);
  EXPECT_TRUE(ParseServiceJson(CString(" \r\n{\"code\":1}\n"), root));
  EXPECT_TRUE(ParseServiceJson(CString(R"({"code":1 /* note */,"data":null})"), root));  // comments allowed

  // The rejected bodies are empty text, HTML, a raw HTTP response, an object whose first member is
  // not code, truncated JSON, trailing markup, JSON wrapped in markup, and unclosed deep nesting.
  // root still holds an object from the last successful parse, so each check also proves that a
  // failed parse resets it to null.
  for (const char* bad : {"", "<html>down</html>", "HTTP/1.1 200 OK\r\n\r\n{\"code\":1}", "{\"msg\":\"ok\",\"code\":1}",
                          "{\"code\":1,", "{\"code\":1}<br>", "<p>{\"code\":0,\"msg\":\"账号或密码错误\"}</p>",
                          "{\"code\":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["}) {
    EXPECT_FALSE(ParseServiceJson(CString(bad), root)) << bad;
    EXPECT_TRUE(root.isNull()) << bad;
  }
}

// Five thousand balanced levels must be refused through the return value. An escaping exception
// would abort the test instead.
TEST(ParseServiceJson, DeepNestingFailsWithoutThrowing) {
  Json::Value root;
  EXPECT_FALSE(ParseServiceJson(CString("{\"code\":" + std::string(5000, '[') + std::string(5000, ']') + "}"), root));
}

// Text renders every scalar as text. Doubles print with 17 significant digits, so 19.9 becomes
// 19.899999999999999, but 20.0 keeps its ".0". Null, a missing member or a missing parent gives
// empty text and leaves ok() true. Each case gets a fresh reader so that one failure cannot leak
// into the next.
TEST(AnswerReader, ScalarsReadAsText) {
  const Json::Value root = Parsed(
      R"({"code":1,"data":{"s":"云手机","i":-42,"u":4294967295,"r":19.9,"w":20.0,"t":true,"f":false,"n":null}})");
  const struct {
    const char* path;
    const char* text;
  } cases[] = {
      {"data.s", "云手机"},       {"data.i", "-42"},  {"data.u", "4294967295"}, {"data.r", "19.899999999999999"},
      {"data.w", "20.0"},         {"data.t", "true"}, {"data.f", "false"},      {"data.n", ""},
      {"data.missing", ""},       {"nothing.at.all", ""},
  };
  for (const auto& c : cases) {
    AnswerReader read(root);
    EXPECT_EQ(read.Text(c.path), CString(c.text)) << c.path;
    EXPECT_TRUE(read.ok()) << c.path;
  }
}

// Number truncates doubles (7.9 becomes 7), maps true to 1, and maps null or a missing member to
// 0.
TEST(AnswerReader, ScalarsReadAsNumbers) {
  const Json::Value root =
      Parsed(R"({"code":1,"data":{"i":7001,"r":7.9,"t":true,"n":null,"big":9007199254740993,"neg":-5}})");
  const struct {
    const char* path;
    const char* number;
  } cases[] = {{"data.i", "7001"}, {"data.r", "7"}, {"data.t", "1"}, {"data.n", "0"}, {"data.gone", "0"},
               {"data.neg", "-5"}};
  for (const auto& c : cases) {
    AnswerReader read(root);
    EXPECT_EQ(read.Number(c.path), CString(c.number)) << c.path;
    EXPECT_TRUE(read.ok()) << c.path;
  }
  // Int64 keeps 9007199254740993 exact, which a double would round to ...992.
  AnswerReader wide(root);
  EXPECT_EQ(wide.Int64("data.big"), 9007199254740993LL);
  EXPECT_TRUE(wide.ok());
}

// A failed read sticks to ok(), so every case uses a fresh reader. Failures include objects or
// arrays read as text, a string read as a number, 4294967296 or 1e300 read as a number, walking
// into a string, naming a member of an array, and indexing an object.
TEST(AnswerReader, WrongKindsFailTheRead) {
  const Json::Value root = Parsed(
      R"({"code":1,"data":{"obj":{"a":1},"arr":[1],"text":"12","big":4294967296,"huge":1e300,"str":"x"}})");
  const struct {
    const char* path;
    bool asNumber;
  } cases[] = {
      {"data.obj", false},      {"data.arr", false},   {"data.text", true},    {"data.big", true},
      {"data.huge", true},      {"data.str.inner", false}, {"data.arr.x", false}, {"data.obj[0]", false},
      {"data.obj", true},
  };
  for (const auto& c : cases) {
    AnswerReader read(root);
    if (c.asNumber)
      read.Number(c.path);
    else
      read.Text(c.path);
    EXPECT_FALSE(read.ok()) << c.path;
  }
  // Array on an object fails just as Text and Number do.
  AnswerReader array(root);
  array.Array("data.obj");
  EXPECT_FALSE(array.ok());
}

// All reads share one reader, and ok() stays true at the end. Null and absent arrays read as
// empty, an index past the end gives empty text, and Has is false for a null member.
TEST(AnswerReader, ArraysAndIndexes) {
  const Json::Value root = Parsed(R"({"code":1,"data":{"list":[{"id":"a"},{"id":"b"}],"none":null}})");
  AnswerReader read(root);
  EXPECT_EQ(read.Array("data.list").size(), 2u);
  EXPECT_EQ(read.Array("data.none").size(), 0u);
  EXPECT_EQ(read.Array("data.absent").size(), 0u);
  EXPECT_EQ(read.Text("data.list[1].id"), CString("b"));
  EXPECT_EQ(read.Text("data.list[5].id"), CString());
  EXPECT_TRUE(read.Has("data.list[0]"));
  EXPECT_FALSE(read.Has("data.none"));
  EXPECT_TRUE(read.ok());
}

}  // namespace
