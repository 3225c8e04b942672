// A fresh cloudsim per test with the demo account logged in, and checks of
// the answer envelope every client relies on.
#pragma once

#include "cloudsim_harness.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

namespace cloudsim::testing {

// Compact JSON text of a request body.
std::string Body(const Json::Value& v);

// Status 200, text starting exactly {"code", "msg" without blanks, no \u escapes.
::testing::AssertionResult IsEnvelope(const ApiAnswer& a);

class ApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.ok()) << sim_.error();
    ASSERT_TRUE(api_.Login());
  }

  // The list of data.list of a GET, asserting a success envelope.
  Json::Value List(const std::string& path);
  // data.list of listPhones for one group.
  Json::Value Phones(int64_t group) { return List("api/Index/listPhones?group_id=" + std::to_string(group) + "&size=9999"); }
  // The element of `list` whose "id" is `id` (null when none).
  static Json::Value ById(const Json::Value& list, int64_t id);

  LocalCloudSim sim_;
  ApiClient api_ = sim_.client();
};

}  // namespace cloudsim::testing
