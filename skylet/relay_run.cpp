/*
 * Sends a caller-given request for each phone code in turn on a worker thread. Progress is
 * reported before each phone, and the count of successes after the last one. The destructor sets
 * m_Stop, which both the loop and the copied client watch.
 */
#include "relay_run.h"

#include <utility>

namespace skylet {

RelayRun::RelayRun(const CloudApiClient& client, std::list<std::string> padCodes, Request request, Progress progress,
                   Done done)
    : m_Client(client) {
  // The client watches m_Stop, so the destructor can cut short a transfer already under way.
  m_Client.SetStopFlag(&m_Stop);
  m_Thread = std::thread(&RelayRun::Run, this, std::move(padCodes), std::move(request), std::move(progress),
                         std::move(done));
}

RelayRun::~RelayRun() {
  m_Stop = true;
  m_Thread.join();
}

void RelayRun::Run(std::list<std::string> padCodes, Request request, Progress progress, Done done) {
  const int total = int(padCodes.size());
  int current = 0, succeeded = 0;
  for (const std::string& code : padCodes) {
    if (m_Stop) return;
    ++current;
    if (progress) progress(current, total);
    if (request(m_Client, code)) ++succeeded;
  }
  // A stop that comes during the last request still holds back done.
  if (!m_Stop) done(succeeded, total);
}

}  // namespace skylet
