// Settings of one cloudsim instance; each has a flag of the program.
#pragma once

#include <cstdint>
#include <string>

namespace cloudsim {

// The service's fixed access token; clients send it as "Access-Token".
inline constexpr const char* kDefaultAccessToken = "YcNimbrelSkyletCloudPhoneAccessT";
inline constexpr const char* kDefaultSmsCode = "246810";
inline constexpr uint16_t kDefaultApiPort = 18600;
inline constexpr uint16_t kDefaultAdminPort = 18601;
inline constexpr uint16_t kDefaultStoragePort = 18602;
inline constexpr const char* kStorageBucket = "yaochuan";

struct ServiceSettings {
  uint16_t api_port = 0;    // 0: any free port
  uint16_t admin_port = 0;  // 0: any free port
  uint16_t storage_port = 0;  // 0: any free port
  std::string seed_path;    // empty: seed/demo.json beside the program
  std::string access_token = kDefaultAccessToken;
  std::string sms_code = kDefaultSmsCode;
  int wechat_polls = 3;      // polls after which a WeChat login is approved
  int bulk_phones = 0;       // extra list-only phones for the first account
  int bulk_groups = 100;     // groups the extra phones are spread over
  bool phones = true;        // start the simulated phones' streams
  std::string phone_input_log;  // where the simulated phones log their input
  // The object storage: its keys (empty: the storage's built-in test keys)
  // and the folder of its objects (empty: kept in memory).
  std::string storage_key_id, storage_key_secret, storage_folder;
};

}  // namespace cloudsim
