// One simulated phone: its listening socket and accept thread, its screen
// state and its clients. Screen state and the current client are under the
// phone's lock; clients run their own threads (connection.h).
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "phones/phone_farm.h"
#include "phones/screen_state.h"

namespace simphones {

class Connection;
class InputLog;
struct StreamKit;

struct TouchPoint {
  int x = -1;  // in the sender's video space
  int y = -1;
};

class Phone {
 public:
  Phone(PhoneSeed seed, std::shared_ptr<InputLog> log);
  ~Phone();

  // Binds 127.0.0.1:port (0: any free port) and starts accepting; the port,
  // or 0.
  uint16_t Listen(uint16_t port);
  void Stop();
  uint16_t port() const { return port_; }
  const PhoneSeed& seed() const { return seed_; }

  bool Screenshot(std::string& png);
  void Reboot(bool reset, std::chrono::milliseconds duration);
  void Rotate(int orientation);
  void Kick();
  void SetIdentity(const std::map<std::string, std::string>& fields);
  void Drop();
  void SetDelay(std::chrono::milliseconds delay) { delayMillis_ = int(delay.count()); }
  std::chrono::milliseconds delay() const { return std::chrono::milliseconds(delayMillis_.load()); }
  void SetReading(bool reading);
  bool reading() const { return reading_; }

  // Called by connections on their reader threads.
  enum class LoginResult { Accepted, Refused, Unavailable };
  LoginResult Login(const std::shared_ptr<Connection>& client, long long userId, const std::string& sessionId,
                    const std::string& padCode, bool video);
  void Ended(const Connection* client);
  void Touch(int action, const std::vector<TouchPoint>& points, int spaceWidth, int spaceHeight);
  void Key(int action, int code);
  void Clipboard(const std::string& bytes);
  void ShowReceivedFile(const std::string& name);
  void LevelChanged(int width, int height, int fps, int bitrate, int gop);
  int orientation() const;
  // A copy of the screen state for one frame; counting advances the counter.
  ScreenState Snapshot(bool countFrame, const std::string& levelText);
  // The kit the last stream left (stream_kit.h), or a new one; a stream
  // that ends gives its kit back for the next.
  std::unique_ptr<StreamKit> TakeStreamKit();
  void KeepStreamKit(std::unique_ptr<StreamKit> kit);

 private:
  void AcceptLoop();
  void ReapFinished();

  const PhoneSeed seed_;
  std::shared_ptr<InputLog> log_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::thread acceptThread_;
  std::atomic<int> delayMillis_{0};
  std::atomic<bool> reading_{true};

  mutable std::mutex mutex_;  // guards everything below
  ScreenState state_;
  std::chrono::steady_clock::time_point availableAt_{};
  std::weak_ptr<Connection> current_;
  std::vector<std::shared_ptr<Connection>> clients_;
  bool stopped_ = false;
  std::unique_ptr<StreamKit> streamKit_;
};

}  // namespace simphones
