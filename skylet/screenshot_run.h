// Screenshots of a list of phones, one after another, on a thread of their
// own: with many phones in step and slow picture servers they take minutes,
// which the window must not spend frozen. The callbacks run on that thread.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "cloud_api_client.h"

namespace skylet {

class ScreenshotRun {
 public:
  // Before each phone: its place (from 1) and the number of phones.
  using Progress = std::function<void(int current, int total)>;
  // After the last phone: the names of the pictures saved in the folder, of
  // how many phones.
  using Done = std::function<void(std::vector<std::string> saved, int total)>;

  // Starts at once; `client` is copied, so the run needs nothing of its caller.
  ScreenshotRun(const CloudApiClient& client, std::list<std::string> padCodes, std::string folder, Progress progress,
                Done done);
  // Stops at the next phone, ends the transfer under way and waits for the
  // thread; a stopped run calls no Done.
  ~ScreenshotRun();
  ScreenshotRun(const ScreenshotRun&) = delete;
  ScreenshotRun& operator=(const ScreenshotRun&) = delete;

 private:
  void Run(std::list<std::string> padCodes, std::string folder, Progress progress, Done done);

  std::atomic<bool> m_Stop{false};
  CloudApiClient m_Client;
  std::thread m_Thread;
};

}  // namespace skylet
