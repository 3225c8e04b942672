// The farm's caller (cloudsim's threads, tests): finds the phone by code and
// hands the call to it. Owns the phones and the shared input log.
#include "phones/phone_farm.h"

#include <cctype>

#include "phones/input_log.h"
#include "phones/phone.h"

extern "C" {
#include <libavutil/log.h>
}

namespace simphones {

namespace {

// Phone codes name files and log entries elsewhere: keep them plain.
bool ValidPadCode(const std::string& code) {
  // Accepts 1 to 64 characters, each a letter or digit as std::isalnum sees it, an underscore or a
  // hyphen.
  if (code.empty() || code.size() > 64) return false;
  for (char c : code) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  }
  return true;
}

}  // namespace

// All phones share this one log, so their entries interleave in one file, told apart by the phone
// field.
PhoneFarm::PhoneFarm(std::string inputLogPath) : log_(std::make_shared<InputLog>(inputLogPath)) {
  // The encoder's statistics on every close would drown the simulator's own
  // output.
  av_log_set_level(AV_LOG_ERROR);
}

PhoneFarm::~PhoneFarm() { StopAll(); }

uint16_t PhoneFarm::AddPhone(const PhoneSeed& seed, uint16_t port) {
  // Returns 0 for a bad code, a side outside 16 to 4096 pixels, a code already present or a failed
  // bind; otherwise the bound port.
  if (!ValidPadCode(seed.padCode) || seed.width < 16 || seed.height < 16 || seed.width > 4096 || seed.height > 4096) {
    return 0;
  }
  // Listen runs under the farm lock, so two calls with the same code cannot both register a phone.
  std::lock_guard<std::mutex> lock(mutex_);
  if (phones_.count(seed.padCode)) return 0;
  auto phone = std::make_shared<Phone>(seed, log_);
  const uint16_t bound = phone->Listen(port);
  // A phone that failed to bind is not kept and goes away with its last shared_ptr.
  if (bound) phones_[seed.padCode] = phone;
  return bound;
}

std::shared_ptr<Phone> PhoneFarm::Find(const std::string& padCode) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = phones_.find(padCode);
  // Callers hold the returned shared_ptr, so the phone stays alive through a StopAll that empties
  // the map meanwhile.
  return it == phones_.end() ? nullptr : it->second;
}

uint16_t PhoneFarm::PortOf(const std::string& padCode) const {
  auto phone = Find(padCode);
  return phone ? phone->port() : 0;
}

bool PhoneFarm::ScreenshotPng(const std::string& padCode, std::string& png) {
  auto phone = Find(padCode);
  return phone && phone->Screenshot(png);
}

bool PhoneFarm::Reboot(const std::string& padCode) { return Restart(padCode, false); }

bool PhoneFarm::Reset(const std::string& padCode) { return Restart(padCode, true); }

// An unknown code returns false; the duration is read under the farm lock, apart from the lookup.
bool PhoneFarm::Restart(const std::string& padCode, bool reset) {
  auto phone = Find(padCode);
  std::chrono::milliseconds duration;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    duration = rebootDuration_;
  }
  if (phone) phone->Reboot(reset, duration);
  return phone != nullptr;
}

void PhoneFarm::StopAll() {
  std::map<std::string, std::shared_ptr<Phone>> phones;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The map is emptied under the lock and the phones are stopped outside it, so lookups during
    // the stop find nothing and Stop's joins never hold the farm lock.
    phones.swap(phones_);
  }
  for (auto& [code, phone] : phones) phone->Stop();
}

bool PhoneFarm::Rotate(const std::string& padCode, int orientation) {
  auto phone = Find(padCode);
  if (phone) phone->Rotate(orientation);
  return phone != nullptr;
}

bool PhoneFarm::Kick(const std::string& padCode) {
  auto phone = Find(padCode);
  if (phone) phone->Kick();
  return phone != nullptr;
}

bool PhoneFarm::DropConnection(const std::string& padCode) {
  auto phone = Find(padCode);
  if (phone) phone->Drop();
  return phone != nullptr;
}

bool PhoneFarm::SetDelay(const std::string& padCode, std::chrono::milliseconds delay) {
  auto phone = Find(padCode);
  if (phone) phone->SetDelay(delay);
  return phone != nullptr;
}

bool PhoneFarm::SetReading(const std::string& padCode, bool reading) {
  auto phone = Find(padCode);
  if (phone) phone->SetReading(reading);
  return phone != nullptr;
}

void PhoneFarm::SetRebootDuration(std::chrono::milliseconds duration) {
  std::lock_guard<std::mutex> lock(mutex_);
  rebootDuration_ = duration;
}

bool PhoneFarm::SetIdentity(const std::string& padCode, const std::map<std::string, std::string>& fields) {
  auto phone = Find(padCode);
  if (phone) phone->SetIdentity(fields);
  return phone != nullptr;
}

void PhoneFarm::FileReceived(const std::string& padCode, const ReceivedFile& file) {
  Json::Value entry(Json::objectValue);
  entry["kind"] = "file";
  entry["name"] = file.name;
  entry["size"] = Json::UInt64(file.size);
  entry["sha256"] = file.sha256;
  entry["installed"] = file.installed;
  // Logged even when no phone has this code; only an existing phone shows the name.
  log_->Write(padCode, entry);
  if (auto phone = Find(padCode)) phone->ShowReceivedFile(file.name);
}

std::vector<std::string> PhoneFarm::InputLines(const std::string& padCode) const { return log_->Lines(padCode); }

// The observer runs on whichever thread wrote the entry.
void PhoneFarm::SetInputObserver(InputObserver observer) { log_->SetObserver(std::move(observer)); }

}  // namespace simphones
