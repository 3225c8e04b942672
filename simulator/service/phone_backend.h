// What the service asks of the phones behind it: their stream port, a
// picture of the current screen, reboot and factory reset. The simulated
// phones provide it; with streams switched off (and for phones that run no
// stream) a placeholder answers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cloudsim {

struct PhoneLogin {
  std::string padcode, session_id;
  int64_t user_id = 0;
};

// A file pushed to a phone; an .apk is installed on arrival.
struct ReceivedFile {
  std::string name;
  uint64_t size = 0;
  std::string sha256;  // lowercase hex
  bool installed = false;
};

class PhoneBackend {
 public:
  virtual ~PhoneBackend() = default;
  // Starts the phone's stream; returns its port, 0 when it has none.
  virtual uint16_t Start(const PhoneLogin& login) = 0;
  virtual uint16_t StreamPort(const std::string& padcode) const = 0;
  virtual bool ScreenshotPng(const std::string& padcode, std::string& png) = 0;
  virtual bool Reboot(const std::string& padcode) = 0;
  virtual bool Reset(const std::string& padcode) = 0;
  virtual void StopAll() = 0;
  // Test hooks of the admin channel; false for a phone without a stream.
  virtual bool Rotate(const std::string& padcode, int orientation) = 0;  // 0 portrait, odd landscape
  virtual bool Kick(const std::string& padcode) = 0;  // tells its client it was taken off
  // The phone's log: its inputs and the files it received, as JSON lines.
  virtual bool InputLines(const std::string& padcode, std::vector<std::string>& lines) const = 0;
  // A new device identity: the fields given replace the phone's own.
  virtual void SetIdentity(const std::string& padcode, const std::map<std::string, std::string>& fields) = 0;
  // Records a file the phone received, in its log and on its screen.
  virtual void FileReceived(const std::string& padcode, const ReceivedFile& file) = 0;
};

// Placeholder phones: no stream, a generated picture; reboot and reset have
// nothing to restart and are accepted (the relay records them in the store).
std::unique_ptr<PhoneBackend> MakePlaceholderPhones();

// The simulated phones; `inputLogPath` receives the inputs they get (may be empty).
std::unique_ptr<PhoneBackend> MakePhoneBackend(const std::string& inputLogPath);

}  // namespace cloudsim
