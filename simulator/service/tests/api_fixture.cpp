/*
 * Helpers behind the API tests: Body writes JSON with no indentation and raw UTF-8, IsEnvelope
 * checks both the raw text and the parsed JSON of an answer, List pairs a GET with that check and
 * code 1 before returning data.list, and ById searches such a list.
 */
#include "api_fixture.h"

namespace cloudsim::testing {

std::string Body(const Json::Value& v) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, v);
}

::testing::AssertionResult IsEnvelope(const ApiAnswer& a) {
  if (a.status != 200) return ::testing::AssertionFailure() << "status " << a.status;
  // rfind from position 0 matches only a prefix, so a leading blank or another first key fails.
  if (a.body.rfind("{\"code\"", 0) != 0) return ::testing::AssertionFailure() << "starts otherwise: " << a.body;
  if (a.body.find("\"msg\":\"") == std::string::npos) return ::testing::AssertionFailure() << "no compact msg: " << a.body;
  if (a.body.find("\\u") != std::string::npos) return ::testing::AssertionFailure() << "escaped text: " << a.body;
  if (!a.json.isObject()) return ::testing::AssertionFailure() << "not JSON: " << a.body;
  return ::testing::AssertionSuccess();
}

Json::Value ApiTest::List(const std::string& path) {
  ApiAnswer a = api_.Get(path);
  EXPECT_TRUE(IsEnvelope(a));
  EXPECT_EQ(a.json["code"], 1) << path << ": " << a.body;
  return a.json["data"]["list"];
}

Json::Value ApiTest::ById(const Json::Value& list, int64_t id) {
  for (const auto& item : list)
    if (item["id"].isIntegral() && item["id"].asInt64() == id) return item;
  return Json::Value();
}

}  // namespace cloudsim::testing
