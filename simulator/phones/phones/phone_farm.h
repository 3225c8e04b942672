// Simulated cloud phones for cloudsim, tests and benchmarks. Each phone
// listens on 127.0.0.1, takes one logged-in client at a time over the SDK's
// protocol, streams a synthetic Android screen as H.264 at the client's
// level, and logs every input it receives as a JSON line.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace simphones {

struct PhoneSeed {
  std::string padCode;
  std::string userId;  // decimal text of the user id clients log in with
  std::string sessionId;
  int width = 720;  // native portrait screen size
  int height = 1280;
  // Paints the capture time into the bottom rows of every streamed frame
  // (see time_strip.h), for latency measurements.
  bool timeStrip = false;
};

class Phone;
class InputLog;

class PhoneFarm {
 public:
  // inputLogPath: file the JSON lines are appended to; empty keeps them in
  // memory only.
  explicit PhoneFarm(std::string inputLogPath = {});
  ~PhoneFarm();
  PhoneFarm(const PhoneFarm&) = delete;
  PhoneFarm& operator=(const PhoneFarm&) = delete;

  // Starts a phone on the given port (0: a free one). Returns the port, or 0
  // when the code is taken, not a valid phone code, or the port is busy.
  uint16_t AddPhone(const PhoneSeed& seed, uint16_t port = 0);
  // 0 for an unknown phone.
  uint16_t PortOf(const std::string& padCode) const;
  // The screen as the user sees it (landscape when turned), PNG bytes.
  bool ScreenshotPng(const std::string& padCode, std::string& png);
  // Drops its client and is unreachable for the reboot time; the screen
  // state (touches, key, clipboard, counter) starts afresh. Reset also turns
  // the phone back to portrait.
  bool Reboot(const std::string& padCode);
  bool Reset(const std::string& padCode);
  void StopAll();

  // Hooks for tests and the simulator's admin side. Each returns false for
  // an unknown phone.
  bool Rotate(const std::string& padCode, int orientation);                    // 0 portrait, odd landscape
  bool Kick(const std::string& padCode);                                       // tells the client it was taken off
  bool DropConnection(const std::string& padCode);                             // cuts the client without a word
  bool SetDelay(const std::string& padCode, std::chrono::milliseconds delay);  // on every message sent
  // A phone that stops reading leaves what its client sends in the socket
  // (it goes on streaming) until it reads again.
  bool SetReading(const std::string& padCode, bool reading);
  void SetRebootDuration(std::chrono::milliseconds duration);
  // Gives the phone new identity fields ("model", "imei", ...); the others
  // keep their values. It shows them on its screen and logs them.
  bool SetIdentity(const std::string& padCode, const std::map<std::string, std::string>& fields);

  // A file pushed to a phone: logged as a "file" line (also for a phone that
  // is not running) and shown on a running phone's screen.
  struct ReceivedFile {
    std::string name;
    uint64_t size = 0;
    std::string sha256;
    bool installed = false;  // an .apk, installed on arrival
  };
  void FileReceived(const std::string& padCode, const ReceivedFile& file);

  // The JSON lines one phone logged, oldest first.
  std::vector<std::string> InputLines(const std::string& padCode) const;
  // Called with (phone code, line) on the phone's thread as each line is
  // logged; set it before clients connect.
  using InputObserver = std::function<void(const std::string& padCode, const std::string& line)>;
  void SetInputObserver(InputObserver observer);

 private:
  std::shared_ptr<Phone> Find(const std::string& padCode) const;
  bool Restart(const std::string& padCode, bool reset);

  std::shared_ptr<InputLog> log_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Phone>> phones_;
  std::chrono::milliseconds rebootDuration_{1000};
};

}  // namespace simphones
