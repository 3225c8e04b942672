/*
 * Takes a screenshot of each phone in turn on a worker thread, saving into one folder. At the end
 * it reports the saved names and the number of phones. The destructor's m_Stop, shared with the
 * copied client, ends it early.
 */
#include "screenshot_run.h"

#include <utility>

namespace skylet {

ScreenshotRun::ScreenshotRun(const CloudApiClient& client, std::list<std::string> padCodes, std::string folder,
                             Progress progress, Done done)
    : m_Client(client) {
  m_Client.SetStopFlag(&m_Stop);
  m_Thread = std::thread(&ScreenshotRun::Run, this, std::move(padCodes), std::move(folder), std::move(progress),
                         std::move(done));
}

ScreenshotRun::~ScreenshotRun() {
  m_Stop = true;
  m_Thread.join();
}

void ScreenshotRun::Run(std::list<std::string> padCodes, std::string folder, Progress progress, Done done) {
  const int total = int(padCodes.size());
  int current = 0;
  std::vector<std::string> saved;
  for (const std::string& code : padCodes) {
    if (m_Stop) return;
    // Called without a check, so progress must be set.
    progress(++current, total);
    std::string name;
    // Only names the client reports as saved are collected. A failed phone still counts in total.
    if (m_Client.TakeScreenshot(code, folder, &name)) saved.push_back(std::move(name));
  }
  if (!m_Stop) done(std::move(saved), total);
}

}  // namespace skylet
