// The base of the dialogs' tests: the window kit and the client's skin once
// for the suite, an in-process cloudsim, and the demo account logged in on it.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "cloudsim_harness.h"
#include "service/account_api.h"
#include "simulated_service.h"
#include "skinpack.h"
#include "uicore/dispatch.h"

class DemoSessionTest : public ::testing::Test {
 protected:
  explicit DemoSessionTest(cloudsim::ServiceSettings settings = cloudsim::testing::TestSettings())
      : sim(std::move(settings)) {}

  static void SetUpTestSuite() {
    uicore::EnsureApplication();
    ASSERT_EQ(Skp_Init(), 1);
  }

  // Points the client at the simulator and logs the demo account in.
  void LogInAsDemo() {
    ASSERT_TRUE(sim.ok()) << sim.error();
    PointClientAt(sim);
    ASSERT_EQ(ApiLoginByPassword(CString(cloudsim::testing::kDemoUser), CString(cloudsim::testing::kDemoPassword)), 1);
  }

  // The API requests whose path holds `path`, since the log was last cleared.
  std::vector<Json::Value> Requests(const std::string& path) const {
    std::vector<Json::Value> found;
    for (const Json::Value& r : sim.admin().Log())
      if (r["path"].asString().find(path) != std::string::npos) found.push_back(r);
    return found;
  }

  cloudsim::testing::LocalCloudSim sim;
};
