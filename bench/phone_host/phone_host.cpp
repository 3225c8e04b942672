// RunPhoneHost: the host process's main thread and the phones' threads.
// PhoneHost: the driver's thread and its line reader thread.
#include "phone_host.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "phones/phone_farm.h"

namespace viewerbench {

// Index 0 gives BENCH1000; codes keep four digits for indices 0 to 8999.
std::string PhoneCode(int index) { return "BENCH" + std::to_string(1000 + index); }

int RunPhoneHost(int phones, int width, int height) {
  simphones::PhoneFarm farm;
  std::mutex out;
  farm.SetInputObserver([&](const std::string& code, const std::string& line) {
    // Matches the exact text "kind":"touch" in the raw line; every other input is dropped.
    if (line.find("\"kind\":\"touch\"") == std::string::npos) return;
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    // Touch lines come from other threads; the lock keeps them from interleaving with each other
    // or with the ports line.
    std::lock_guard<std::mutex> lock(out);
    std::printf("touch %s %lld\n", code.c_str(), static_cast<long long>(now));
    std::fflush(stdout);
  });
  std::string ports = "ports";
  for (int i = 0; i < phones; ++i) {
    simphones::PhoneSeed seed;
    seed.padCode = PhoneCode(i);
    seed.userId = "1";
    seed.sessionId = "bench";
    seed.width = width;
    seed.height = height;
    seed.timeStrip = true;
    ports += " " + std::to_string(farm.AddPhone(seed));
  }
  {
    std::lock_guard<std::mutex> lock(out);
    std::printf("%s\n", ports.c_str());
    std::fflush(stdout);
  }
  char buffer[64];
  // Blocks until the driver closes its end (read returns 0) or reading fails; the bytes are
  // ignored.
  while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  farm.StopAll();
  return 0;
}

PhoneHost::PhoneHost(const std::string& program, int phones, int width, int height, const cpu_set_t& cores,
                     TouchHandler onTouch)
    : onTouch_(std::move(onTouch)) {
  int in[2], out[2];
  if (::pipe(in) != 0) return;
  if (::pipe(out) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::close(in[0]);
    ::close(in[1]);
    ::close(out[0]);
    ::close(out[1]);
    ::sched_setaffinity(0, sizeof cores, &cores);
    const std::string n = std::to_string(phones), w = std::to_string(width), h = std::to_string(height);
    ::execl(program.c_str(), program.c_str(), "--host", n.c_str(), w.c_str(), h.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  toHost_ = in[1];
  fromHost_ = out[0];
  // The first line holds the ports.
  std::string line;
  char c;
  while (::read(fromHost_, &c, 1) == 1 && c != '\n') line += c;
  std::istringstream words(line);
  std::string word;
  words >> word;
  // On a missing or malformed first line, ports_ stays empty and no reader starts.
  if (word != "ports") return;
  int port = 0;
  while (words >> port) ports_.push_back(uint16_t(port));
  reader_ = std::thread([this] { ReadLines(); });
}

// Closing toHost_ ends the host's stdin loop so it stops its phones and exits; after waitpid the
// pipe reaches end of file, the reader returns and join cannot hang; fromHost_ closes last because
// the reader uses it.
PhoneHost::~PhoneHost() {
  if (toHost_ >= 0) ::close(toHost_);
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  if (reader_.joinable()) reader_.join();
  if (fromHost_ >= 0) ::close(fromHost_);
}

void PhoneHost::ReadLines() {
  std::string line;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fromHost_, buffer, sizeof buffer);
    // A last line with no newline is dropped.
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      if (buffer[i] != '\n') {
        line += buffer[i];
        continue;
      }
      std::istringstream words(line);
      std::string kind, code;
      long long micros = 0;
      if (words >> kind >> code >> micros && kind == "touch" && onTouch_) onTouch_(code, micros);
      line.clear();
    }
  }
}

double PhoneHost::CpuSeconds() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold spaces, so fields start after the last ')'; close + 2 skips
  // it and a space, landing on field 3. With pid_ -1 the file is unreadable and this returns 0.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // Fields 14 and 15 are user and system ticks; 250 + 50 ticks at 100 per second gives 3.0
  // seconds.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

}  // namespace viewerbench
