// Starting cloudsim from tests: in the test process (LocalCloudSim) or as a
// child process of build/dist/cloudsim (ChildCloudSim), always on free
// loopback ports, plus a client of its admin channel and of its API.
#pragma once

#include "cloudsim_service.h"
#include "service_settings.h"

#include <json/json.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cloudsim::testing {

// The demo account of the seed file.
inline constexpr const char* kDemoUser = "demo";
inline constexpr const char* kDemoPassword = "demo123";

// The admin channel of one cloudsim (see simulator/service/README.md).
class AdminClient {
 public:
  explicit AdminClient(uint16_t port) : port_(port) {}
  // Every logged API request after `since` (its "seq"), oldest first.
  Json::Value Log(uint64_t since = 0) const;
  bool ClearLog() const;
  // Arms one fault object or an array of them, e.g. {"kind":"delay","path":"api/Index/listPhones","ms":3500}.
  bool ArmFault(const Json::Value& fault) const;
  // One fault of `kind` on the API path `path`, for its next `count` requests.
  bool ArmFault(const std::string& kind, const std::string& path, int count = 1) const;
  bool ClearFaults() const;
  // Approves one pending WeChat login (all of them for an empty state).
  bool ApproveWeChat(const std::string& state = {}) const;
  bool PayOrder(const std::string& order_no) const;
  bool SetFreeDevices(int64_t count) const;
  Json::Value State() const;
  // Has the phone's screenshots show `picture` (any bytes) until taken back.
  bool GiveScreenshot(const std::string& padcode, const std::string& picture) const;
  bool TakeBackScreenshot(const std::string& padcode) const;
  // The phone's log as JSON objects (inputs, received files), oldest first;
  // empty for a phone that logged nothing.
  std::vector<Json::Value> PhoneInput(const std::string& padcode) const;

 private:
  bool Send(const std::string& method, const std::string& path, const std::string& body, Json::Value* answer) const;
  uint16_t port_;
};

// The answer of one API request.
struct ApiAnswer {
  int status = 0;       // 0 when no answer came
  std::string body;
  Json::Value json;     // null unless the body is JSON
};

// A small API client with the management client's fixed headers.
class ApiClient {
 public:
  ApiClient(uint16_t port, std::string access_token) : port_(port), access_token_(std::move(access_token)) {}
  ApiAnswer Get(const std::string& path_and_query) const;
  ApiAnswer Post(const std::string& path, const std::string& body) const;
  // Logs in with a password and keeps the session token; false on refusal.
  bool Login(const std::string& user = kDemoUser, const std::string& password = kDemoPassword);
  const std::string& api_auth() const { return api_auth_; }
  void set_api_auth(std::string token) { api_auth_ = std::move(token); }
  void set_access_token(std::string token) { access_token_ = std::move(token); }

 private:
  ApiAnswer Send(const std::string& method, const std::string& path, const std::string& body) const;
  uint16_t port_;
  std::string access_token_;
  std::string api_auth_;
};

// The seed file of the source tree.
std::string DemoSeedPath();

// Settings for a test instance: free ports, the demo seed, no streams.
ServiceSettings TestSettings();

// cloudsim inside the test process.
class LocalCloudSim {
 public:
  explicit LocalCloudSim(ServiceSettings settings = TestSettings());
  ~LocalCloudSim();
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  uint16_t api_port() const { return service_.api_port(); }
  uint16_t admin_port() const { return service_.admin_port(); }
  uint16_t storage_port() const { return service_.storage_port(); }
  std::string base_url() const { return service_.BaseUrl(); }
  const std::string& access_token() const { return settings_.access_token; }
  AdminClient admin() const { return AdminClient(admin_port()); }
  ApiClient client() const { return ApiClient(api_port(), settings_.access_token); }
  CloudSimService& service() { return service_; }

 private:
  ServiceSettings settings_;
  CloudSimService service_;
  bool ok_ = false;
  std::string error_;
};

// build/dist/cloudsim as a child process on free ports, stopped with SIGTERM
// when the object goes away.
class ChildCloudSim {
 public:
  // `program`: the cloudsim binary; empty means $YC_DIST_DIR/cloudsim.
  explicit ChildCloudSim(std::vector<std::string> extra_args = {}, std::string program = {});
  ~ChildCloudSim();
  bool ok() const { return api_port_ != 0; }
  const std::string& error() const { return error_; }
  uint16_t api_port() const { return api_port_; }
  uint16_t admin_port() const { return admin_port_; }
  uint16_t storage_port() const { return storage_port_; }
  pid_t pid() const { return pid_; }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(api_port_) + "/"; }
  AdminClient admin() const { return AdminClient(admin_port_); }
  ApiClient client() const { return ApiClient(api_port_, kDefaultAccessToken); }

 private:
  pid_t pid_ = -1;
  uint16_t api_port_ = 0, admin_port_ = 0, storage_port_ = 0;
  std::string error_;
};

// Reads "cloudsim: api=PORT admin=PORT ..." into name -> port; empty when the
// line is not cloudsim's.
std::map<std::string, uint16_t> ParsePortsLine(const std::string& line);

}  // namespace cloudsim::testing
