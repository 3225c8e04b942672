// Each streaming phone of the store runs in a PhoneFarm; phones without a
// stream (the bulk ones) get the placeholder picture.
#include "phone_backend.h"

#include <phones/phone_farm.h>

namespace cloudsim {

namespace {

// Streaming phones live in the farm. A padcode the farm reports no port for counts as a phone
// without a stream, and its screenshot, reboot and reset go to the placeholder phones instead.
class FarmPhones : public PhoneBackend {
 public:
  explicit FarmPhones(const std::string& inputLogPath) : farm_(inputLogPath), placeholders_(MakePlaceholderPhones()) {}

  // The store's login becomes the farm's seed, with the numeric stream user id turned into text.
  // The farm's answer is passed back as the stream port.
  uint16_t Start(const PhoneLogin& login) override {
    simphones::PhoneSeed seed;
    seed.padCode = login.padcode;
    seed.userId = std::to_string(login.user_id);
    seed.sessionId = login.session_id;
    return farm_.AddPhone(seed);
  }
  uint16_t StreamPort(const std::string& padcode) const override { return farm_.PortOf(padcode); }
  bool ScreenshotPng(const std::string& padcode, std::string& png) override {
    if (farm_.PortOf(padcode)) return farm_.ScreenshotPng(padcode, png);
    return placeholders_->ScreenshotPng(padcode, png);
  }
  bool Reboot(const std::string& padcode) override {
    return farm_.PortOf(padcode) ? farm_.Reboot(padcode) : placeholders_->Reboot(padcode);
  }
  bool Reset(const std::string& padcode) override {
    return farm_.PortOf(padcode) ? farm_.Reset(padcode) : placeholders_->Reset(padcode);
  }
  void StopAll() override { farm_.StopAll(); }
  // Rotate and Kick go to the farm alone, with no placeholder fallback.
  bool Rotate(const std::string& padcode, int orientation) override { return farm_.Rotate(padcode, orientation); }
  bool Kick(const std::string& padcode) override { return farm_.Kick(padcode); }
  void SetIdentity(const std::string& padcode, const std::map<std::string, std::string>& fields) override {
    farm_.SetIdentity(padcode, fields);
  }
  // The farm's lines are always copied out. The phone counts as known when it streams or already
  // has a line, such as a received file.
  bool InputLines(const std::string& padcode, std::vector<std::string>& lines) const override {
    lines = farm_.InputLines(padcode);
    return farm_.PortOf(padcode) || !lines.empty();
  }
  // A phone without a stream keeps its files in the same log.
  void FileReceived(const std::string& padcode, const ReceivedFile& file) override {
    // Every file goes to the farm's log, whether the phone streams or not, and the placeholder's
    // own file log is not used. Fields are passed in the order name, size, sha256, installed.
    farm_.FileReceived(padcode, {file.name, file.size, file.sha256, file.installed});
  }

 private:
  simphones::PhoneFarm farm_;
  std::unique_ptr<PhoneBackend> placeholders_;
};

}  // namespace

std::unique_ptr<PhoneBackend> MakePhoneBackend(const std::string& inputLogPath) {
  return std::make_unique<FarmPhones>(inputLogPath);
}

}  // namespace cloudsim
