#include "api_common.h"
#include "api_routes.h"

namespace cloudsim {

void MountFileRoutes(httplib::Server& server, ServiceContext& ctx) {
  // QR codes and screenshots; downloads carry no service headers.
  server.Get("/files/(.+)", [&](const httplib::Request& req, httplib::Response& res) {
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
