/*
 * Turns admin fault specs into Fault values, keeps the armed ones in arm order and hands out one
 * use at a time, and keeps a bounded, numbered log of API requests. kKinds is the one table
 * between kind names and FaultKind, read name-to-kind by ParseFault and kind-to-name by
 * FaultToJson. Take serves API paths and skips Refuse faults; TakeForFile serves downloads by path
 * prefix. Every FaultBook and RequestLog method holds that object's mutex for its whole run.
 */
#include "fault_book.h"

#include <array>
#include <utility>

namespace cloudsim {

namespace {
constexpr std::array<std::pair<const char*, FaultKind>, 10> kKinds{{
    {"delay", FaultKind::Delay},
    {"non_json", FaultKind::NonJson},
    {"continue", FaultKind::Continue},
    {"wrong_types", FaultKind::WrongTypes},
    {"huge_counts", FaultKind::HugeCounts},
    {"drop", FaultKind::Drop},
    {"refuse", FaultKind::Refuse},
    {"bare_success", FaultKind::BareSuccess},
    {"status", FaultKind::Status},
    {"header_note", FaultKind::HeaderNote},
}};

// Removes every leading slash, so "/api/x", "//api/x" and "api/x" all match the same fault.
std::string StripSlash(std::string path) {
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  return path;
}
}  // namespace

bool ParseFault(const Json::Value& spec, Fault& out, std::string& error) {
  if (!spec.isObject() || !spec["kind"].isString()) {
    error = "a fault is an object with a \"kind\"";
    return false;
  }
  Fault f;
  bool known = false;
  for (const auto& [name, kind] : kKinds)
    if (spec["kind"].asString() == name) {
      f.kind = kind;
      known = true;
    }
  if (!known) {
    error = "unknown fault kind";
    return false;
  }
  // Keys left out keep the Fault defaults: every path, every act, no limit, 3500 ms, status 500.
  if (spec.isMember("path")) {
    if (!spec["path"].isString()) return error = "\"path\" is a text", false;
    f.path = StripSlash(spec["path"].asString());
  }
  if (spec.isMember("act")) {
    if (!spec["act"].isString()) return error = "\"act\" is a text", false;
    f.act = spec["act"].asString();
  }
  if (spec.isMember("count")) {
    if (!spec["count"].isInt() || spec["count"].asInt() < 1) return error = "\"count\" is a positive integer", false;
    f.remaining = spec["count"].asInt();
  }
  if (spec.isMember("ms")) {
    if (!spec["ms"].isInt() || spec["ms"].asInt() < 0) return error = "\"ms\" is a non-negative integer", false;
    f.ms = spec["ms"].asInt();
  }
  if (spec.isMember("status")) {
    if (!spec["status"].isInt() || spec["status"].asInt() < 100 || spec["status"].asInt() > 599)
      return error = "\"status\" is an HTTP status", false;
    f.status = spec["status"].asInt();
  }
  // The caller's Fault is written only on success; a rejected spec leaves it untouched.
  out = f;
  return true;
}

Json::Value FaultToJson(const Fault& f) {
  Json::Value v;
  for (const auto& [name, kind] : kKinds)
    if (kind == f.kind) v["kind"] = name;
  v["path"] = f.path;
  v["act"] = f.act;
  v["count"] = f.remaining;
  v["ms"] = f.ms;
  v["status"] = f.status;
  return v;
}

void FaultBook::Arm(const Fault& f) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(f);
}

void FaultBook::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

Json::Value FaultBook::List() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Json::Value list(Json::arrayValue);
  for (const auto& f : faults_) list.append(FaultToJson(f));
  return list;
}

std::optional<Fault> FaultBook::Take(const std::string& path, const std::string& act) {
  const std::string clean = StripSlash(path);
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->kind == FaultKind::Refuse) continue;  // acts on the listener, not on requests
    // The first match in arm order wins, so an earlier unlimited fault for every path shadows any
    // armed after it.
    if (!it->path.empty() && it->path != clean) continue;
    if (!it->act.empty() && it->act != act) continue;
    Fault taken = *it;
    // The copy is taken before the decrement: a fault armed with count 2 is returned twice and
    // erased on the second use, while a remaining of -1 is never changed.
    if (it->remaining > 0 && --it->remaining == 0) faults_.erase(it);
    return taken;
  }
  return std::nullopt;
}

std::optional<Fault> FaultBook::TakeForFile(const std::string& path) {
  const std::string clean = StripSlash(path);
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    // Prefix match: a fault for "files/qr/" takes "/files/qr/a.png". Unlike Take, an empty path is
    // skipped here, and Refuse faults are not.
    if (it->path.empty() || clean.rfind(it->path, 0) != 0) continue;
    Fault taken = *it;
    if (it->remaining > 0 && --it->remaining == 0) faults_.erase(it);
    return taken;
  }
  return std::nullopt;
}

void RequestLog::Add(LoggedRequest entry) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Numbers keep growing across Clear because next_seq_ is never reset, so a reader's last seq
  // stays meaningful.
  entry.seq = next_seq_++;
  entries_.push_back(std::move(entry));
  while (entries_.size() > capacity_) entries_.pop_front();
}

Json::Value RequestLog::Since(uint64_t seq) const {
  std::lock_guard<std::mutex> lock(mutex_);
  Json::Value list(Json::arrayValue);
  for (const auto& e : entries_) {
    // Since(0) returns every kept entry; passing the last seq seen returns only newer ones.
    if (e.seq <= seq) continue;
    Json::Value v;
    v["seq"] = Json::UInt64(e.seq);
    v["method"] = e.method;
    v["path"] = e.path;
    v["query"] = e.query;
    v["body"] = e.body;
    v["status"] = e.status;
    Json::Value headers(Json::arrayValue);
    // Headers go out as [name, value] pairs, so their order and repeated names survive.
    for (const auto& [name, value] : e.headers) {
      Json::Value h(Json::arrayValue);
      h.append(name);
      h.append(value);
      headers.append(h);
    }
    v["headers"] = headers;
    list.append(v);
  }
  return list;
}

void RequestLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

}  // namespace cloudsim
