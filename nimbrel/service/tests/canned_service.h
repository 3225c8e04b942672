// A stand-in for the service on 127.0.0.1: each path (or relay act) answers
// a canned text, and every request is recorded. Creating one points the
// request layer at it and starts a fresh session (the three fixed header
// lines, no login).
#pragma once

#include <httplib.h>
#include <json/value.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace servicetest {

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> query;
  std::string body;
  std::multimap<std::string, std::string, httplib::detail::ci> headers;
  std::string act;     // relay requests: the "act" member
  std::string params;  // relay requests: the "params" text, decoded once
};

class CannedService {
 public:
  CannedService();
  ~CannedService();
  CannedService(const CannedService&) = delete;
  CannedService& operator=(const CannedService&) = delete;

  // Every request to `path` ("/api/Login/index") is answered 200 with `body`.
  void Answer(const std::string& path, std::string body);
  // Relay requests whose "act" is `act` are answered with `body`.
  void AnswerAct(const std::string& act, std::string body);

  std::vector<ReceivedRequest> Requests();
  // The base address ("http://127.0.0.1:port/").
  std::string BaseUrl() const;

 private:
  void Handle(const httplib::Request& req, httplib::Response& res, const char* method);

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, std::string> actAnswers_;
  std::vector<ReceivedRequest> requests_;
};

// The layer's settings with the service address replaced.
void PointServiceAt(const std::string& baseUrl);

// The text parsed as JSON; a test failure and null when it is not JSON.
Json::Value JsonOf(const std::string& text);

}  // namespace servicetest
