// A phone farm with one phone on loopback, and listeners and a display that
// record what the SDK tells them, for the SDK's tests.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "phones/phone_farm.h"
#include "swplay/swplay.h"

namespace swtest {

using namespace std::chrono_literals;

constexpr const char* kPad = "AC0001";
constexpr int kUser = 1001;
constexpr const char* kSession = "session-1";

VideoLevel SmallLevel(int width, int height);

// Records every notification as a line of text; counts those that come
// after the test marked the end of the session.
class Recorder : public SWDataSourceListener, public OnVideoSizeChangedListener {
 public:
  void onReconnecting(int attempt) override { Add("reconnecting " + std::to_string(attempt)); }
  void onConnected() override { Add("connected"); }
  void onDisconnected(int reason, const char* message) override {
    Add("disconnected " + std::to_string(reason) + " " + message);
  }
  void onDisconnected(int reason) override { Add("disconnected " + std::to_string(reason)); }
  void onScreenRotation(int orientation) override { Add("rotation " + std::to_string(orientation)); }
  void onPlayInfo(const char* json) override;
  void onCopyToRemoteRes(int result) override { Add("clipboard " + std::to_string(result)); }
  void onRenderedFirstFrame(int id, int width, int height) override {
    Add("first frame " + std::to_string(width) + "x" + std::to_string(height));
  }

  void Add(const std::string& event);
  // Waits until some recorded line starts with prefix.
  bool WaitFor(const std::string& prefix, std::chrono::milliseconds timeout = 5s);
  bool Has(const std::string& prefix);
  int Count(const std::string& prefix);
  // Waits for a play report whose delay passes the test.
  bool WaitForDelay(const std::function<bool(int)>& test, std::chrono::milliseconds timeout = 5s);
  void MarkStopped() { stopped_ = true; }
  int late() const { return late_; }

  std::function<void(const std::string&)> onEvent;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::vector<int> delays_;
  std::atomic<bool> stopped_{false};
  std::atomic<int> late_{0};
};

class RecordingDisplay : public VideoDisplayWinBase {
 public:
  // A frame as it was shown: its size and when its picture was decoded,
  // which a picture rendered again keeps.
  struct ShownFrame {
    int width = 0;
    int height = 0;
    int64_t decoded = 0;
  };

  void OnFrameReady() override;
  void OnOrientationChanged(int orientation) override;
  // Waits for a frame of that size in the buffer.
  bool WaitForFrame(int width, int height, std::chrono::milliseconds timeout = 5s);
  // Waits until the frames shown so far, oldest first, pass the test.
  bool WaitForShown(const std::function<bool(const std::vector<ShownFrame>&)>& test,
                    std::chrono::milliseconds timeout = 5s);
  int frames() const { return frames_; }
  int orientation() const { return orientation_; }
  void MarkStopped() { stopped_ = true; }
  int late() const { return late_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ShownFrame> shown_;
  std::atomic<int> frames_{0};
  std::atomic<int> orientation_{-1};
  std::atomic<bool> stopped_{false};
  std::atomic<int> late_{0};
};

class SdkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::shared_ptr<SWDataSource> Source(Recorder* listener, const std::string& session = kSession);
  // Input lines (touch, key, clipboard) of the phone, once there are count.
  std::vector<Json::Value> WaitForInputs(size_t count, std::chrono::milliseconds timeout = 5s);

  std::string logPath_;
  std::unique_ptr<simphones::PhoneFarm> farm_;
  uint16_t port_ = 0;
};

}  // namespace swtest
