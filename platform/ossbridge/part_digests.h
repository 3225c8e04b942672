// The MD5 digests of a file's parts, taken in order on threads of their own
// while the parts before are being sent, so hashing adds no time of its own
// to a large put.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "put_registry.h"

namespace ossbridge {

class PartDigests {
 public:
  // Part i is the range [bounds[i], bounds[i + 1]) of the open file `fd`.
  // Throws std::system_error when no thread can be started.
  PartDigests(int fd, std::vector<int64_t> bounds, const PutTicket& ticket);
  // Stops the hashing (at the next piece) and waits for it.
  ~PartDigests();
  PartDigests(const PartDigests&) = delete;
  PartDigests& operator=(const PartDigests&) = delete;

  // The 16-byte digest of part i, waiting until it is taken; empty when the
  // file could not be read or the put was aborted.
  std::string Wait(size_t part);

 private:
  // Takes the next part no thread has taken until none is left.
  void Run();
  // Ends the hashing at the next piece and waits for the threads.
  void Stop();
  // The digest of one part; empty when reading failed or hashing stopped.
  std::string Hash(size_t part, char* buffer);

  const int fd_;
  const std::vector<int64_t> bounds_;
  const PutTicket& ticket_;
  std::mutex mutex_;
  std::condition_variable taken_;
  std::vector<std::string> digests_;  // by part; empty until taken
  size_t next_ = 0;                   // the first part no thread has taken
  bool failed_ = false;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ossbridge
