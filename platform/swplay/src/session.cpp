// Session thread: Main and everything it calls. Configuration and input
// calls come from the caller's threads and share only mutex_ and the link.
#include "session.h"

#include <algorithm>
#include <chrono>

#include "link.h"
#include "sdk_thread.h"
#include "swwire/control.h"
#include "swwire/framing.h"
#include "video_sink.h"

namespace swplay {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kConnectTimeout = std::chrono::seconds(3);
constexpr auto kLoginTimeout = std::chrono::seconds(5);
constexpr auto kPingInterval = std::chrono::seconds(1);
// Waits before the reconnect attempts; a rebooting phone is back within them.
constexpr std::chrono::milliseconds kReconnectWaits[] = {
    std::chrono::milliseconds(200), std::chrono::milliseconds(400), std::chrono::milliseconds(800),
    std::chrono::milliseconds(1000), std::chrono::milliseconds(1000)};
constexpr int kMaxTouchPoints = 10;
constexpr int kMaxClipboardBytes = 1 << 20;

int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

Json::Value LevelJson(const VideoLevel& level) {
  Json::Value v(Json::objectValue);
  v["width"] = level.width;
  v["height"] = level.height;
  v["fps"] = level.fps;
  v["bitrate"] = level.bitrate;
  v["gop"] = level.gop;
  return v;
}

}  // namespace

struct Session::Run {
  Link link;
  std::shared_ptr<VideoSink> sink;
  swwire::Decoder decoder;
  int framesSinceInfo = 0;
  std::atomic<bool> finished{false};

  template <typename F>
  void Notify(SWDataSourceListener* listener, F&& call) {
    if (listener && !link.stopping()) call(listener);
  }
};

Session::Session(unsigned id, SWDataSourceListener* listener) : id_(id), listener_(listener) {}

Session::~Session() {
  if (run_) run_->link.RequestStop();
  if (thread_.joinable()) thread_.detach();
}

void Session::SetLogin(const LoginParams& login) {
  std::lock_guard<std::mutex> lock(mutex_);
  login_ = login;
}

void Session::SetLevels(const VideoLevel* levels, int count) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    levels_.assign(levels, levels + std::max(0, levels ? count : 0));
  }
  SendOnCurrent(LevelMessage());
}

void Session::SetLevelIndex(int index) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    levelIndex_ = index;
  }
  SendOnCurrent(LevelMessage());
}

void Session::SetBusinessType(int type) {
  std::lock_guard<std::mutex> lock(mutex_);
  businessType_ = type;
}

void Session::SetBufferSize(int bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  bufferSize_ = std::max(0, bytes);
}

void Session::SetVideoSink(std::shared_ptr<VideoSink> sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  sink_ = std::move(sink);
}

int Session::Start() {
  std::thread previous;
  std::shared_ptr<Run> run;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (run_ && !run_->finished && !run_->link.stopping()) return 0;
    previous = std::move(thread_);
    run = std::make_shared<Run>();
    run->sink = sink_;
    run_ = run;
  }
  FinishThread(previous);
  std::lock_guard<std::mutex> lock(mutex_);
  thread_ = std::thread([self = shared_from_this(), run] { self->Main(run); });
  return 0;
}

void Session::Stop() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (run_) run_->link.RequestStop();
    thread = std::move(thread_);
  }
  FinishThread(thread);
}

void Session::Main(const std::shared_ptr<Run>& run) {
  std::string message;
  Outcome outcome = ConnectAndLogin(*run, message);
  while (outcome == Outcome::Connected) {
    run->Notify(listener_, [](SWDataSourceListener* l) { l->onConnected(); });
    outcome = Serve(*run, message);
    if (outcome != Outcome::Lost) break;
    for (size_t attempt = 0; attempt < std::size(kReconnectWaits); ++attempt) {
      run->Notify(listener_, [&](SWDataSourceListener* l) { l->onReconnecting(int(attempt) + 1); });
      if (!run->link.Sleep(Clock::now() + kReconnectWaits[attempt])) {
        outcome = Outcome::Stopped;
        break;
      }
      outcome = ConnectAndLogin(*run, message);
      if (outcome != Outcome::Failed) break;
      outcome = Outcome::Lost;
    }
  }
  switch (outcome) {
    case Outcome::Refused:
      run->Notify(listener_,
                  [&](SWDataSourceListener* l) { l->onDisconnected(SW_DISCONNECT_LOGIN_REFUSED, message.c_str()); });
      break;
    case Outcome::Kicked:
      run->Notify(listener_,
                  [&](SWDataSourceListener* l) { l->onDisconnected(SW_DISCONNECT_KICKED, message.c_str()); });
      break;
    case Outcome::Failed:
      run->Notify(listener_, [](SWDataSourceListener* l) { l->onDisconnected(SW_DISCONNECT_CONNECT_FAILED); });
      break;
    case Outcome::Lost:
      run->Notify(listener_, [](SWDataSourceListener* l) { l->onDisconnected(SW_DISCONNECT_LOST); });
      break;
    case Outcome::Connected:
    case Outcome::Stopped:
      break;
  }
  run->link.Close();
  run->finished = true;
}

Session::Outcome Session::ConnectAndLogin(Run& run, std::string& message) {
  LoginParams login;
  int bufferSize = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    login = login_;
    bufferSize = bufferSize_;
  }
  if (!run.link.Connect(login.host, login.port, bufferSize, kConnectTimeout)) {
    return run.link.stopping() ? Outcome::Stopped : Outcome::Failed;
  }
  run.decoder = swwire::Decoder();
  if (!run.link.Send(LoginMessage(run.sink != nullptr), true)) {
    run.link.Close();
    return Outcome::Failed;
  }
  const auto deadline = Clock::now() + kLoginTimeout;
  char buffer[4096];
  for (;;) {
    if (!run.link.WaitReadable(deadline)) break;
    const long n = run.link.Read(buffer, sizeof buffer);
    if (n <= 0) break;
    run.decoder.Feed(buffer, size_t(n));
    swwire::Message m;
    while (run.decoder.Next(m)) {
      Json::Value control;
      if (m.kind != swwire::Kind::Control || !swwire::ParseControl(m.payload, control) ||
          control["type"].asString() != swwire::kLoginResult) {
        continue;
      }
      if (swwire::IntOf(control, "code", -1) == swwire::kLoginOk) {
        run.link.SetLoggedIn();
        return Outcome::Connected;
      }
      message = swwire::TextOf(control, "msg");
      run.link.Close();
      return Outcome::Refused;
    }
    if (run.decoder.broken()) break;
  }
  run.link.Close();
  return run.link.stopping() ? Outcome::Stopped : Outcome::Failed;
}

Session::Outcome Session::Serve(Run& run, std::string& message) {
  auto nextPing = Clock::now();
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    swwire::Message m;
    while (run.decoder.Next(m)) {
      if (m.kind == swwire::Kind::Video && !m.payload.empty()) {
        ++run.framesSinceInfo;
        const bool key = (m.payload[0] & swwire::kVideoKeyFrame) != 0;
        if (run.sink && !run.link.stopping() && run.sink->OnVideoPacket(m.payload.substr(1), key)) {
          Json::Value request(Json::objectValue);
          request["type"] = swwire::kKeyFrameRequest;
          run.link.Send(swwire::EncodeControl(request));
        }
      } else if (m.kind == swwire::Kind::Control) {
        Outcome outcome;
        if (HandleControl(run, m.payload, outcome, message)) {
          run.link.Close();
          return outcome;
        }
      }
    }
    if (run.decoder.broken()) break;
    const auto now = Clock::now();
    if (now >= nextPing) {
      Json::Value ping(Json::objectValue);
      ping["type"] = swwire::kPing;
      ping["t"] = Json::Int64(NowMicros());
      run.link.Send(swwire::EncodeControl(ping));
      nextPing = now + kPingInterval;
    }
    if (!run.link.WaitReadable(nextPing)) {
      if (run.link.stopping()) break;
      continue;
    }
    const long n = run.link.Read(buffer.data(), buffer.size());
    if (n <= 0) break;
    run.decoder.Feed(buffer.data(), size_t(n));
  }
  run.link.Close();
  return run.link.stopping() ? Outcome::Stopped : Outcome::Lost;
}

bool Session::HandleControl(Run& run, const std::string& payload, Outcome& outcome, std::string& message) {
  Json::Value control;
  if (!swwire::ParseControl(payload, control)) return false;
  const std::string type = control["type"].asString();
  if (type == swwire::kPong) {
    const int64_t sent = swwire::Int64Of(control, "t", -1);
    if (sent < 0) return false;
    Json::Value info(Json::objectValue);
    info["delayTime"] = Json::Int64((NowMicros() - sent + 500) / 1000);
    info["fps"] = run.framesSinceInfo;
    run.framesSinceInfo = 0;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    const std::string text = Json::writeString(builder, info);
    run.Notify(listener_, [&](SWDataSourceListener* l) { l->onPlayInfo(text.c_str()); });
  } else if (type == swwire::kRotation) {
    const int orientation = swwire::IntOf(control, "orientation");
    run.Notify(listener_, [&](SWDataSourceListener* l) { l->onScreenRotation(orientation); });
    if (run.sink && !run.link.stopping()) run.sink->OnOrientation(orientation);
  } else if (type == swwire::kClipboardResult) {
    const int code = swwire::IntOf(control, "code", -1);
    run.Notify(listener_, [&](SWDataSourceListener* l) { l->onCopyToRemoteRes(code); });
  } else if (type == swwire::kKicked) {
    message = swwire::TextOf(control, "msg");
    outcome = Outcome::Kicked;
    return true;
  }
  return false;
}

int Session::SendOnCurrent(const std::string& bytes) {
  std::shared_ptr<Run> run;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    run = run_;
  }
  if (!run || run->link.stopping()) return SW_ERR_NOT_CONNECTED;
  return run->link.Send(bytes) ? SW_OK : SW_ERR_NOT_CONNECTED;
}

int Session::SendKey(int action, int code) {
  Json::Value key(Json::objectValue);
  key["type"] = swwire::kKey;
  key["action"] = action;
  key["code"] = code;
  return SendOnCurrent(swwire::EncodeControl(key));
}

int Session::SendTouch(int action, int count, const int* xs, const int* ys, const float* pressures) {
  if (count < 1 || count > kMaxTouchPoints || !xs || !ys) return SW_ERR_INVALID_ARGUMENT;
  VideoLevel level;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    level = LevelInUse();
  }
  Json::Value touch(Json::objectValue);
  touch["type"] = swwire::kTouch;
  touch["action"] = action;
  touch["width"] = level.width;
  touch["height"] = level.height;
  Json::Value& x = touch["x"] = Json::Value(Json::arrayValue);
  Json::Value& y = touch["y"] = Json::Value(Json::arrayValue);
  Json::Value& p = touch["pressure"] = Json::Value(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    x.append(xs[i]);
    y.append(ys[i]);
    p.append(pressures ? double(pressures[i]) : 0.0);
  }
  return SendOnCurrent(swwire::EncodeControl(touch));
}

int Session::SendClipboard(const char* bytes, int length) {
  if (length < 0 || length > kMaxClipboardBytes || (length > 0 && !bytes)) return SW_ERR_INVALID_ARGUMENT;
  return SendOnCurrent(swwire::Encode(swwire::Kind::Clipboard, std::string_view(bytes ? bytes : "", size_t(length))));
}

int Session::CurrentLevel(VideoLevel& level) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (levels_.empty()) return -1;
  level = LevelInUse();
  return 0;
}

VideoLevel Session::LevelInUse() const {
  if (levels_.empty()) return VideoLevel();
  return levels_[size_t(std::clamp(levelIndex_, 0, int(levels_.size()) - 1))];
}

std::string Session::LoginMessage(bool withVideo) const {
  std::lock_guard<std::mutex> lock(mutex_);
  Json::Value login(Json::objectValue);
  login["type"] = swwire::kLogin;
  login["userId"] = login_.userId;
  login["sessionId"] = login_.sessionId;
  login["padCode"] = login_.padCode;
  login["video"] = withVideo;
  login["businessType"] = businessType_;
  login["level"] = LevelJson(LevelInUse());
  return swwire::EncodeControl(login);
}

std::string Session::LevelMessage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Json::Value level(Json::objectValue);
  level["type"] = swwire::kLevel;
  level["level"] = LevelJson(LevelInUse());
  return swwire::EncodeControl(level);
}

}  // namespace swplay
