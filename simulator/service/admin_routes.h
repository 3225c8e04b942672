// The admin channel, for tests and the demo: the request log, faults,
// approving WeChat logins, paying orders and a dump of the state.
#pragma once

#include <httplib.h>

namespace cloudsim {

struct ServiceContext;
class CloudSimService;

void MountAdminRoutes(httplib::Server& server, ServiceContext& ctx, CloudSimService& service);

}  // namespace cloudsim
