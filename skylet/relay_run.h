// One relay request for each of a list of phones, one after another, on a
// thread of its own: with many phones in step and a slow service, reboots
// and screenshots take seconds to minutes, which the window must not spend
// frozen. The request and the callbacks run on that thread.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <string>
#include <thread>

#include "cloud_api_client.h"

namespace skylet {

class RelayRun {
 public:
  // One phone's request through the run's own client; true when it did
  // what was asked.
  using Request = std::function<bool(CloudApiClient& client, const std::string& padCode)>;
  // Before each phone: its place (from 1) and the number of phones.
  using Progress = std::function<void(int current, int total)>;
  // After the last phone: how many requests succeeded, of how many phones.
  using Done = std::function<void(int succeeded, int total)>;

  // Starts at once; `client` is copied, so the run needs nothing of its
  // caller. `progress` may be empty.
  RelayRun(const CloudApiClient& client, std::list<std::string> padCodes, Request request, Progress progress,
           Done done);
  // Stops at the next phone, ends the transfer under way and waits for the
  // thread; a stopped run calls no Done.
  ~RelayRun();
  RelayRun(const RelayRun&) = delete;
  RelayRun& operator=(const RelayRun&) = delete;

 private:
  void Run(std::list<std::string> padCodes, Request request, Progress progress, Done done);

  std::atomic<bool> m_Stop{false};
  CloudApiClient m_Client;
  std::thread m_Thread;
};

}  // namespace skylet
