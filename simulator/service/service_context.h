// Everything the routes of one cloudsim instance share.
#pragma once

#include "fault_book.h"
#include "file_shelf.h"
#include "phone_backend.h"
#include "pushed_files.h"
#include "service_settings.h"
#include "service_store.h"

#include <atomic>
#include <memory>
#include <string>

namespace cloudsim {

struct ServiceContext {
  ServiceSettings settings;
  ServiceStore store;
  FaultBook faults;
  RequestLog log;
  FileShelf files;
  GivenScreens given_screens;
  std::unique_ptr<PhoneBackend> phones;
  PushWorkers pushes;
  std::atomic<uint16_t> api_port{0};

  // "http://127.0.0.1:PORT/", the base of every URL the service hands out.
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(api_port.load()) + "/"; }
};

}  // namespace cloudsim
