/*
 * Stands in for phones that run no stream. Start and stream port give 0, reboot and reset are
 * accepted, and rotate and kick refuse. Each screenshot is a generated picture. Per phone it keeps
 * a screenshot counter and a log of received files as compact JSON lines, both guarded by one
 * mutex.
 */
#include "images.h"
#include "phone_backend.h"

#include <json/json.h>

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
      // Counts screenshots per padcode, so the first call for a phone passes 1 and the next 2. The
      // picture is drawn after the lock is released.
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
  // A placeholder phone's log holds only the files it received.
  bool InputLines(const std::string& padcode, std::vector<std::string>& lines) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = files_.find(padcode);
    // False for a phone that has received no file; `lines` is then left as it was.
    if (it == files_.end()) return false;
    lines = it->second;
    return true;
  }
  void FileReceived(const std::string& padcode, const ReceivedFile& file) override {
    Json::Value entry(Json::objectValue);
    entry["kind"] = "file";
    entry["phone"] = padcode;
    entry["name"] = file.name;
    entry["size"] = Json::UInt64(file.size);
    entry["sha256"] = file.sha256;
    entry["installed"] = file.installed;
    Json::StreamWriterBuilder writer;
    // No indentation keeps each entry on a single line, as InputLines hands them out.
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    std::lock_guard<std::mutex> lock(mutex_);
    files_[padcode].push_back(Json::writeString(writer, entry));
  }
  void SetIdentity(const std::string&, const std::map<std::string, std::string>&) override {}

 private:
  // Mutable so the const InputLines can lock it.
  mutable std::mutex mutex_;
  std::map<std::string, int> shots_;
  std::map<std::string, std::vector<std::string>> files_;
};

}  // namespace

std::unique_ptr<PhoneBackend> MakePlaceholderPhones() { return std::make_unique<PlaceholderPhones>(); }

}  // namespace cloudsim
