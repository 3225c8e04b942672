// Runs on the API server's connection threads, inside each route.
#include "answer_faults.h"

#include "api_http_server.h"
#include "json_text.h"

#include <chrono>
#include <climits>
#include <thread>

namespace cloudsim {

namespace {

// Only calls to the relay path carry an "act" member, which lets a fault target one act of that
// path; any other request, or a body without a text "act", yields an empty act.
std::string RelayAct(const httplib::Request& req) {
  if (req.path != "/api/Vcore/vCore") return {};
  Json::Value body;
  if (!ParseJson(req.body, body) || !body.isObject() || !body["act"].isString()) return {};
  return body["act"].asString();
}

// An HTML gateway page, so a client expecting the JSON envelope meets a body it cannot parse,
// under status 502.
constexpr const char* kErrorPage =
    "<html><head><title>502 Bad Gateway</title></head><body><h1>502 Bad Gateway</h1></body></html>";

}  // namespace

bool ApplyFaultBefore(ServiceContext& ctx, const httplib::Request& req, httplib::Response& res,
                      std::optional<Fault>& after) {
  auto fault = ctx.faults.Take(req.path, RelayAct(req));
  if (!fault) return false;
  switch (fault->kind) {
    case FaultKind::Delay:
      // A delay only holds the connection thread; returning false lets the route answer normally
      // afterwards.
      std::this_thread::sleep_for(std::chrono::milliseconds(fault->ms));
      return false;
    case FaultKind::NonJson:
      res.status = 502;
      res.set_content(kErrorPage, "text/html");
      return true;
    case FaultKind::Continue:
      // The interim 100 line goes out ahead of the route's own answer, which still follows.
      ApiHttpServer::WriteBeforeAnswer("HTTP/1.1 100 Continue\r\n\r\n");
      return false;
    case FaultKind::Drop:
      ApiHttpServer::DropConnection();
      return true;
    case FaultKind::WrongTypes:
    case FaultKind::HugeCounts:
    case FaultKind::BareSuccess:
    case FaultKind::Status:
    case FaultKind::HeaderNote:
      // These kinds reshape the route's answer, so they are kept in `after` and the route runs
      // first.
      after = fault;
      return false;
    case FaultKind::Refuse:
      return false;
  }
  return false;
}

void ApplyFaultAfter(const Fault& fault, httplib::Response& res) {
  if (fault.kind == FaultKind::Status) {
    // Only the HTTP status changes; the route's envelope is kept, so its "code" may disagree with
    // the status.
    res.status = fault.status;
    return;
  }
  if (fault.kind == FaultKind::HeaderNote) {
    // The route's whole JSON text moves into the X-Note header, and the body becomes an empty
    // object.
    res.set_header("X-Note", res.body);
    res.body = "{}";
    return;
  }
  Json::Value answer;
  // A body that is not a JSON object is left as it is.
  if (!ParseJson(res.body, answer) || !answer.isObject()) return;
  // BareSuccess, like any kind not named here, keeps "code" and "msg" but empties "data".
  if (fault.kind == FaultKind::WrongTypes) BreakTypes(answer["data"]);
  else if (fault.kind == FaultKind::HugeCounts) InflateCounts(answer["data"]);
  else answer["data"] = Json::Value(Json::objectValue);
  res.body = WriteJson(answer);
}

void BreakTypes(Json::Value& value) {
  if (value.isObject()) {
    for (const auto& key : value.getMemberNames()) BreakTypes(value[key]);
  } else if (value.isArray()) {
    for (auto& item : value) BreakTypes(item);
  } else if (value.isIntegral()) {
    // An integral number becomes its decimal text, so 42 becomes "42"; a text becomes an empty
    // object; other values stay as they are.
    value = value.asString();
  } else if (value.isString()) {
    value = Json::Value(Json::objectValue);
  }
}

void InflateCounts(Json::Value& value) {
  if (value.isObject()) {
    for (const auto& key : value.getMemberNames()) {
      // A "count" member is set to 2147483647 without looking inside it; other members are
      // searched at any depth, through arrays too.
      if (key == "count") value[key] = INT_MAX;
      else InflateCounts(value[key]);
    }
  } else if (value.isArray()) {
    for (auto& item : value) InflateCounts(item);
  }
}

void InstallRequestLog(httplib::Server& server, ServiceContext& ctx) {
  // Logged before the answer is written, so a client that has its answer
  // finds its request in the log.
  server.set_post_routing_handler([&ctx](const httplib::Request& req, httplib::Response& res) {
    LoggedRequest entry;
    entry.method = req.method;
    entry.path = req.path;
    const size_t q = req.target.find('?');
    if (q != std::string::npos) entry.query = req.target.substr(q + 1);
    // Bodies are cut to their first 65536 bytes to bound the size of each log entry.
    entry.body = req.body.size() > 65536 ? req.body.substr(0, 65536) : req.body;
    for (const auto& [name, value] : req.headers) entry.headers.emplace_back(name, value);
    // The route has already run by now, so this is its status after any fault reshaped it.
    entry.status = res.status;
    ctx.log.Add(std::move(entry));
  });
}

}  // namespace cloudsim
