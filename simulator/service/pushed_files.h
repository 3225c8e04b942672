// Files the relay pushes to phones: the phone fetches the address from the
// object storage on this machine, streaming it (never whole in memory) into
// its own folder when the service keeps files on disk, and hashing it on the
// way. Each phone then records what it received.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cloudsim {

struct ServiceContext;

// Fetches `url` once and hands it to each phone of `codes` as `name`; false
// when the address is not on this machine or the fetch failed.
bool PushFileToPhones(ServiceContext& ctx, const std::string& url, const std::string& name,
                      const std::vector<std::string>& codes);

// The pushes under way, each on its own thread, as a phone fetches a file
// while the relay has long answered. The service joins them when it stops.
class PushWorkers {
 public:
  ~PushWorkers() { JoinAll(); }
  void Start(std::function<void()> work);
  void JoinAll();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex mutex_;
  std::vector<Worker> workers_;
};

// The name a phone keeps a pushed file under: the last part of `name`
// (either separator), "file" when that is empty, "." or "..".
std::string PhoneFileName(const std::string& name);

}  // namespace cloudsim
