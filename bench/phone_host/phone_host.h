// The simulated phones in a process of their own, so that their drawing and
// encoding are not counted against the viewer. The host prints
// "ports <p1> <p2> ..." once its phones listen, then one line
// "touch <code> <steady µs>" per touch a phone receives, and ends when its
// standard input closes.
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace viewerbench {

// The host's side: run from main when the program is started as a host.
int RunPhoneHost(int phones, int width, int height);

// The driver's side.
class PhoneHost {
 public:
  using TouchHandler = std::function<void(const std::string& code, int64_t steadyMicros)>;
  // Starts `program --host phones width height` on the given cores; ports()
  // is empty on failure. onTouch runs on a reader thread for each touch a
  // phone got.
  PhoneHost(const std::string& program, int phones, int width, int height, const cpu_set_t& cores,
            TouchHandler onTouch);
  ~PhoneHost();
  const std::vector<uint16_t>& ports() const { return ports_; }
  pid_t pid() const { return pid_; }
  // CPU seconds the host has used so far.
  double CpuSeconds() const;

 private:
  void ReadLines();

  pid_t pid_ = -1;
  int toHost_ = -1;
  int fromHost_ = -1;
  std::vector<uint16_t> ports_;
  const TouchHandler onTouch_;
  std::thread reader_;
};

std::string PhoneCode(int index);

}  // namespace viewerbench
