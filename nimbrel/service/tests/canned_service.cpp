/*
 * Runs a loopback HTTP server on its own thread that records each GET and POST and answers it with
 * canned text. A relay request is matched first by its "act", then any request by its path, and
 * anything else gets a 404. The test thread sets answers and reads the record while the server
 * thread handles requests, so answers_, actAnswers_ and requests_ are touched only under mutex_.
 * Construction binds, starts listening and points the request layer at the server.
 */
#include "canned_service.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <stdexcept>

#include "service/service_session.h"

namespace servicetest {
namespace {

// The reader does not throw here and its error text is discarded; a false return means the text is
// not JSON.
bool ParseJson(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(text.data(), text.data() + text.size(), &root, nullptr);
}

}  // namespace

Json::Value JsonOf(const std::string& text) {
  Json::Value root;
  EXPECT_TRUE(ParseJson(text, root)) << text;
  return root;
}

// InitRequestHeaders follows ConfigureService, so each call also starts a fresh session with no
// login.
void PointServiceAt(const std::string& baseUrl) {
  DeploymentSettings settings;
  settings.serviceBaseUrl = CString(baseUrl);
  settings.accessToken = CString("TestAccessTokenTestAccessTokenAB");
  ConfigureService(settings);
  InitRequestHeaders();
}

CannedService::CannedService() {
  server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res, "GET"); });
  server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res, "POST"); });
  // A port of 0 or less means binding failed. Throwing stops a test from sending requests to a
  // server that is not there.
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind the canned service");
  // Listening starts on the thread only after the bind, so BaseUrl already reports the real port.
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  PointServiceAt(BaseUrl());
}

CannedService::~CannedService() {
  // stop ends listen_after_bind, which lets the thread be joined.
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

void CannedService::Answer(const std::string& path, std::string body) {
  std::lock_guard lock(mutex_);
  answers_[path] = std::move(body);
}

void CannedService::AnswerAct(const std::string& act, std::string body) {
  std::lock_guard lock(mutex_);
  actAnswers_[act] = std::move(body);
}

std::vector<ReceivedRequest> CannedService::Requests() {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock, so the caller can read it while the server thread keeps
  // appending.
  return requests_;
}

std::string CannedService::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

void CannedService::Handle(const httplib::Request& req, httplib::Response& res, const char* method) {
  // Query parameters go into a map, so a repeated name keeps its last value. Headers go into a
  // multimap and keep duplicates.
  ReceivedRequest received{method, req.path, {}, req.body, {}, {}, {}};
  for (const auto& [name, value] : req.params) received.query[name] = value;
  for (const auto& [name, value] : req.headers) received.headers.emplace(name, value);
  Json::Value body;
  // Only a JSON object body yields act and params, and each only when it is a string.
  if (ParseJson(req.body, body) && body.isObject()) {
    if (body["act"].isString()) received.act = body["act"].asString();
    if (body["params"].isString()) received.params = body["params"].asString();
  }

  std::lock_guard lock(mutex_);
  requests_.push_back(received);
  auto act = actAnswers_.find(received.act);
  auto path = answers_.find(req.path);
  // An act answer wins over a path answer. An empty act never matches, so a plain request is
  // answered by its path.
  if (!received.act.empty() && act != actAnswers_.end()) {
    res.set_content(act->second, "application/json; charset=utf-8");
  } else if (path != answers_.end()) {
    res.set_content(path->second, "application/json; charset=utf-8");
  } else {
    res.status = 404;
    res.set_content("no such path", "text/plain");
  }
}

}  // namespace servicetest
