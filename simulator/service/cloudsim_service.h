// One running cloudsim: the service's API, the object storage and the admin
// channel, each an HTTP server on 127.0.0.1, over a store seeded from a
// file, with the simulated phones behind the relay path.
#pragma once

#include "service_settings.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace simstorage {
class ObjectStore;
}

namespace cloudsim {

struct ServiceContext;
class ApiHttpServer;

class CloudSimService {
 public:
  CloudSimService();
  ~CloudSimService();
  CloudSimService(const CloudSimService&) = delete;
  CloudSimService& operator=(const CloudSimService&) = delete;

  // Seeds the store, starts the phones and both listeners. False with a
  // reason in `error` when the seed cannot be read or a port cannot be bound.
  bool Start(const ServiceSettings& settings, std::string& error);
  void Stop();

  uint16_t api_port() const;
  uint16_t admin_port() const { return admin_port_; }
  uint16_t storage_port() const { return storage_port_; }
  std::string BaseUrl() const;

  // Closes the API listener so connections are refused, for `ms`
  // milliseconds, or until EndRefusal when `ms` is 0.
  void RefuseFor(int ms);
  void EndRefusal();

 private:
  bool StartApi(uint16_t port, std::string& error);
  void StopApi();
  void RefusalLoop(int ms);

  std::unique_ptr<ServiceContext> ctx_;
  std::mutex api_mutex_;  // guards api_ and api_thread_ across refusals
  std::unique_ptr<ApiHttpServer> api_;
  std::thread api_thread_;
  std::unique_ptr<httplib::Server> admin_;
  std::thread admin_thread_;
  uint16_t admin_port_ = 0;
  std::unique_ptr<simstorage::ObjectStore> store_;
  std::unique_ptr<httplib::Server> storage_;
  std::thread storage_thread_;
  uint16_t storage_port_ = 0;

  std::mutex refusal_mutex_;
  std::condition_variable refusal_cv_;
  bool refusal_active_ = false;
  bool refusal_end_ = false;
  std::thread refusal_thread_;
};

}  // namespace cloudsim
