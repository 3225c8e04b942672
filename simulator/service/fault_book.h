// Faults armed through the admin channel, and the log of API requests.
// Both are read by the API server's threads and written by the admin
// server's, under one lock each.
#pragma once

#include <json/json.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cloudsim {

enum class FaultKind {
  Delay,       // answer only after `ms` milliseconds
  NonJson,     // an HTML error page instead of the JSON answer
  Continue,    // an interim "100 Continue" response before the answer
  WrongTypes,  // numbers become texts and texts become objects in "data"
  HugeCounts,  // every "count" in "data" becomes 2147483647
  BareSuccess, // the answer's "data" emptied, its "code" and "msg" kept
  Status,      // the answer as it is, with the HTTP status `status`
  HeaderNote,  // the answer moved into an "X-Note" header line, the body "{}"
  Drop,        // the connection is closed without an answer
  Refuse,      // the listener closes: connections are refused for `ms`
};

struct Fault {
  FaultKind kind = FaultKind::Delay;
  std::string path;  // "api/Index/listPhones"; empty matches every API path
  std::string act;   // for the relay path: only this act; empty matches all
  int remaining = -1;  // requests still affected; -1 without limit
  int ms = 3500;
  int status = 500;
};

bool ParseFault(const Json::Value& spec, Fault& out, std::string& error);
Json::Value FaultToJson(const Fault& f);

class FaultBook {
 public:
  void Arm(const Fault& f);
  void Clear();
  Json::Value List() const;
  // Takes one use of the first fault armed for this request, if any.
  std::optional<Fault> Take(const std::string& path, const std::string& act);
  // A download under "files/" is touched only by a fault that names it or
  // a folder of it ("files/qr/"), never by one armed for every path.
  std::optional<Fault> TakeForFile(const std::string& path);

 private:
  mutable std::mutex mutex_;
  std::vector<Fault> faults_;
};

struct LoggedRequest {
  uint64_t seq = 0;
  std::string method, path, query, body;
  std::vector<std::pair<std::string, std::string>> headers;
  int status = 0;
};

// The most recent requests, bounded so a long run does not grow without end.
class RequestLog {
 public:
  explicit RequestLog(size_t capacity = 5000) : capacity_(capacity) {}
  void Add(LoggedRequest entry);
  Json::Value Since(uint64_t seq) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  size_t capacity_;
  uint64_t next_seq_ = 1;
  std::deque<LoggedRequest> entries_;
};

}  // namespace cloudsim
