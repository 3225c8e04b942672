// The families of API routes, each mounted on the API server.
#pragma once

#include "service_context.h"

#include <httplib.h>

namespace cloudsim {

void MountAccountRoutes(httplib::Server& server, ServiceContext& ctx);  // logins, WeChat, account
void MountListRoutes(httplib::Server& server, ServiceContext& ctx);     // the list and detail GETs
void MountGroupRoutes(httplib::Server& server, ServiceContext& ctx);    // groups, renaming, moving
void MountShareRoutes(httplib::Server& server, ServiceContext& ctx);    // phone authorizations
void MountOrderRoutes(httplib::Server& server, ServiceContext& ctx);    // orders and their payment
void MountRelayRoutes(httplib::Server& server, ServiceContext& ctx);    // api/Vcore/vCore
void MountFileRoutes(httplib::Server& server, ServiceContext& ctx);     // files/ and the upload
void MountSiteRoutes(httplib::Server& server, ServiceContext& ctx);     // site/: the demo web site

}  // namespace cloudsim
