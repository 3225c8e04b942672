// Faults applied to one API request and its answer, and the request log.
#pragma once

#include "service_context.h"

#include <httplib.h>

#include <optional>

namespace cloudsim {

// Applies the fault armed for this request, if any, before its route runs.
// Returns true when the fault has answered (or dropped) the request itself;
// `after` is set when the fault changes the route's answer instead.
bool ApplyFaultBefore(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res,
                      std::optional<Fault>& after);
void ApplyFaultAfter(const Fault& fault, httplib::Response& res);

// Numbers become texts and texts become objects below `value`.
void BreakTypes(Json::Value& value);
// Every "count" member below `value` becomes 2147483647.
void InflateCounts(Json::Value& value);

// Records every request of `server` in the context's log.
void InstallRequestLog(httplib::Server& server, ServiceContext& ctx);

}  // namespace cloudsim
