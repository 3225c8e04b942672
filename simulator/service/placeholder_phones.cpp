#include "images.h"
#include "phone_backend.h"

#include <map>
#include <mutex>

namespace cloudsim {

namespace {

class PlaceholderPhones : public PhoneBackend {
 public:
  uint16_t Start(const PhoneLogin&) override { return 0; }
  uint16_t StreamPort(const std::string&) const override { return 0; }
  bool ScreenshotPng(const std::string& padcode, std::string& png) override {
    int shot;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shot = ++shots_[padcode];
    }
    png = PlaceholderScreenPng(padcode, shot);
    return !png.empty();
  }
  bool Reboot(const std::string&) override { return true; }
  bool Reset(const std::string&) override { return true; }
  void StopAll() override {}
  bool Rotate(const std::string&, int) override { return false; }
  bool Kick(const std::string&) override { return false; }
  bool InputLines(const std::string&, std::vector<std::string>&) const override { return false; }
  void SetIdentity(const std::string&, const std::map<std::string, std::string>&) override {}

 private:
  std::mutex mutex_;
  std::map<std::string, int> shots_;
};

}  // namespace

std::unique_ptr<PhoneBackend> MakePlaceholderPhones() { return std::make_unique<PlaceholderPhones>(); }

}  // namespace cloudsim
