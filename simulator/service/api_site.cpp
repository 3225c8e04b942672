// The product web site and the user agreement that the demo's Service.ini
// points at: two small pages, so that no demo link leaves this machine.
#include "api_routes.h"

namespace cloudsim {
namespace {

constexpr char kSitePage[] = R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>曜川云手机</title></head>
<body>
<h1>曜川云手机</h1>
<p>这是本地模拟服务的演示网站，不提供下载。</p>
<p>正式部署时，Service.ini 的 [Site] WebSite 指向服务方自己的网站。</p>
<p><a href="agreement.html">用户服务协议</a></p>
</body></html>
)";

constexpr char kAgreementPage[] = R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>用户服务协议</title></head>
<body>
<h1>用户服务协议</h1>
<p>这是本地模拟服务的演示协议，没有约束力。</p>
<p>正式部署时，Service.ini 的 [Site] Agreement 指向服务方自己的协议。</p>
<p><a href="./">返回</a></p>
</body></html>
)";

}  // namespace

void MountSiteRoutes(httplib::Server& server, ServiceContext&) {
  server.Get("/site/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kSitePage, "text/html; charset=utf-8");
  });
  server.Get("/site/agreement.html", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(kAgreementPage, "text/html; charset=utf-8");
  });
}

}  // namespace cloudsim
