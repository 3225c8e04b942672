// cloudsim with the demo account logged in, plus an object store the upload
// jobs put into; Ossbridge is started against it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloudsim_harness.h"
#include "ossbridge.h"
#include "service/service_api.h"
#include "storage/object_store.h"
#include "temp_dir.h"
#include "workers/upload_task.h"

class WorkerFixture : public ::testing::Test {
 protected:
  // Order matters: the service is configured and its headers set up before the demo login, and
  // upload storage is pointed at the local store before Ossbridge starts with the same keys,
  // endpoint and bucket, so the jobs and the bridge share one bucket.
  void SetUp() override {
    ASSERT_TRUE(sim.ok()) << sim.error();
    DeploymentSettings service;
    service.serviceBaseUrl = CString(sim.base_url());
    service.accessToken = CString(sim.access_token());
    ConfigureService(service);
    InitRequestHeaders();
    ASSERT_EQ(ApiLoginByPassword(CString(cloudsim::testing::kDemoUser), CString(cloudsim::testing::kDemoPassword)), 1);
    ConfigureUploadStorage(Storage());
    ASSERT_EQ(OB_OSS_Init(Storage().ossAccessKeyId, Storage().ossAccessKeySecret, Storage().ossEndpoint,
                          Storage().ossBucketName),
              1);
  }
  // Undoes the OB_OSS_Init of SetUp after each test.
  void TearDown() override { OB_OSS_Unit(); }

  DeploymentSettings Storage() const {
    DeploymentSettings s;
    s.ossEndpoint = CString(store.Endpoint());
    s.ossBucketName = CString("yaochuan");
    s.ossBucketHost = CString("127.0.0.1:" + std::to_string(store.port()) + "/yaochuan");
    s.ossAccessKeyId = CString(simstorage::kDefaultAccessKeyId);
    s.ossAccessKeySecret = CString(simstorage::kDefaultAccessKeySecret);
    return s;
  }

  // Relay acts logged by cloudsim, e.g. "command/pad/screenshot".
  std::vector<std::string> RelayActs() {
    const Json::Value log = sim.admin().Log();
    std::vector<std::string> acts;
    for (const Json::Value& request : log) {
      // Only relay calls count; a body that does not parse leaves an empty act in the list.
      if (!request["path"].asString().ends_with("api/Vcore/vCore")) continue;
      Json::Value body;
      Json::Reader().parse(request["body"].asString(), body);
      acts.push_back(body["act"].asString());
    }
    return acts;
  }

  // The relay events as the simulator's state lists them, in its order.
  std::vector<std::string> RelayEvents() {
    const Json::Value state = sim.admin().State();
    std::vector<std::string> events;
    for (const Json::Value& e : state["relay_events"]) events.push_back(e.asString());
    return events;
  }

  // Only the pad code and name are set; every other field keeps its default.
  static tagPhoneInfo Phone(const char* code, const char* name) {
    tagPhoneInfo phone;
    phone.padcode = CString(code);
    phone.name = CString(name);
    return phone;
  }

  // Members are built in this order before SetUp runs and destroyed in reverse after TearDown.
  cloudsim::testing::LocalCloudSim sim;
  simstorage::StoreServer store;
  yctest::TempDir temp;
};
