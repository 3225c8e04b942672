#include "api_common.h"
#include "api_http_server.h"
#include "api_routes.h"

#include <chrono>
#include <thread>

namespace cloudsim {

void MountFileRoutes(httplib::Server& server, ServiceContext& ctx) {
  // QR codes and screenshots; downloads carry no service headers.
  server.Get("/files/(.+)", [&](const httplib::Request& req, httplib::Response& res) {
    if (auto fault = ctx.faults.TakeForFile(req.path)) {
      if (fault->kind == FaultKind::Delay) std::this_thread::sleep_for(std::chrono::milliseconds(fault->ms));
      if (fault->kind == FaultKind::Drop) return ApiHttpServer::DropConnection();
    }
    auto bytes = ctx.files.Get(req.matches[1]);
    if (!bytes) {
      res.status = 404;
      res.set_content("not found", "text/plain");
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
