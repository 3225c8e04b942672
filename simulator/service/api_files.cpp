#include "api_common.h"
#include "api_http_server.h"
#include "api_routes.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace cloudsim {

namespace {

// A tag of the bytes alone, as object storage gives: the same picture under
// another name has the same tag.
std::string EntityTag(const std::string& bytes) {
  char tag[24];
  std::snprintf(tag, sizeof tag, "\"%016zx\"", std::hash<std::string>{}(bytes));
  return tag;
}

// True when the If-None-Match list names `tag` (or is "*").
bool NoneMatchNames(const std::string& list, const std::string& tag) {
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(start, end - start);
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (item.rfind("W/", 0) == 0) item.erase(0, 2);
    if (item == "*" || item == tag) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

void MountFileRoutes(httplib::Server& server, ServiceContext& ctx) {
  // QR codes and screenshots; downloads carry no service headers. Each
  // answer carries its tag, and a request naming it gets 304 and no body.
  server.Get("/files/(.+)", [&](const httplib::Request& req, httplib::Response& res) {
    if (auto fault = ctx.faults.TakeForFile(req.path)) {
      if (fault->kind == FaultKind::Delay) std::this_thread::sleep_for(std::chrono::milliseconds(fault->ms));
      if (fault->kind == FaultKind::Drop) return ApiHttpServer::DropConnection();
    }
    SharedBytes bytes = ctx.files.Get(req.matches[1]);
    if (!bytes) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    const std::string tag = EntityTag(*bytes);
    res.set_header("ETag", tag);
    if (NoneMatchNames(req.get_header_value("If-None-Match"), tag)) {
      res.status = 304;
      return;
    }
    res.set_content(*bytes, "image/png");
  });
  // The fixed test upload of the HTTP library: accepted and ignored.
  server.Post("/api/Index/upload", [](const httplib::Request&, httplib::Response& res) {
    Reply(res, kCodeOk, kMsgSuccess);
  });
}

}  // namespace cloudsim
