// The loop thread runs the sessions (Run's calls and what they call).
// Configuration, input, Start and Stop come from the caller's threads and
// share only mutex_, activeMutex_, the run's outbox and its stop flag.
#include "session.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "base/failure_log.h"
#include "link.h"
#include "session_loop.h"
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

std::string LevelMessage(const Json::Value& level) {
  Json::Value message(Json::objectValue);
  message["type"] = swwire::kLevel;
  message["level"] = level;
  return swwire::EncodeControl(message);
}

}  // namespace

// One start of the session: its link and where the loop is with it. Only
// the loop thread touches it, except the outbox, the link's stop flag and
// sentLevel (under the session's mutex_).
struct Session::Run : LoopClient {
  enum class Phase { Connecting, LoggingIn, Serving, Waiting, Done };

  Link link;
  Outbox outbox;
  // The level the phone was last sent, in the login or after it.
  Json::Value sentLevel;
  std::shared_ptr<VideoSink> sink;
  std::shared_ptr<Session> session;  // released when the run is done
  swwire::Decoder decoder;
  Phase phase = Phase::Waiting;
  std::vector<Address> addresses;
  size_t nextAddress = 0;
  Clock::time_point connectDeadline;
  Clock::time_point deadline;
  Clock::time_point nextPing;
  size_t reconnectAttempt = 0;  // 0: not restoring a lost connection
  int framesSinceInfo = 0;
  bool watching = false;
  bool watchingWrites = false;
  std::atomic<bool> finished{false};

  template <typename F>
  void Notify(SWDataSourceListener* listener, F&& call) {
    if (listener && !link.stopping()) call(listener);
  }

  // Loop thread: whatever the run was doing, it is over.
  void Finish() {
    DropLink();
    phase = Phase::Done;
    finished = true;
    session.reset();
  }

  void DropLink() {
    if (watching) SessionLoop::Get()->Unwatch(link.fd());
    watching = false;
    watchingWrites = false;
    outbox.Close();
    link.Close();
  }

  void ArmAt(Clock::time_point when) {
    deadline = when;
    SessionLoop::Get()->Arm(when, Shared());
  }

  void OnReady(int fd, uint32_t events) override {
    if (fd != link.fd()) return;
    Dispatch([this, events](Session& s) {
      if (phase == Phase::Connecting) {
        s.OnConnectReady(*this);
        return;
      }
      if ((events & EPOLLOUT) && !s.FlushOutbox(*this)) return;
      if (!(events & (EPOLLIN | EPOLLHUP | EPOLLERR))) return;
      if (phase == Phase::LoggingIn) s.OnLoginReadable(*this);
      else if (phase == Phase::Serving) s.OnServeReadable(*this);
    });
  }

  void OnDeadline() override {
    if (Clock::now() < deadline) return;
    Dispatch([this](Session& s) { s.OnDeadline(*this); });
  }

  template <typename F>
  void Dispatch(F&& work) {
    std::shared_ptr<Session> self = session;
    if (!self || phase == Phase::Done) return;
    std::lock_guard<std::mutex> active(self->activeMutex_);
    if (link.stopping()) return;
    work(*self);
  }

  std::shared_ptr<LoopClient> Shared() { return self.lock(); }
  std::weak_ptr<LoopClient> self;
};

Session::Session(unsigned id, SWDataSourceListener* listener) : id_(id), listener_(listener) {}

void Session::SetLogin(const LoginParams& login) {
  std::lock_guard<std::mutex> lock(mutex_);
  login_ = login;
}

void Session::SetLevels(const VideoLevel* levels, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  levels_.assign(levels, levels + std::max(0, levels ? count : 0));
  OfferLevel();
}

void Session::SetLevelIndex(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  levelIndex_ = index;
  OfferLevel();
}

void Session::OfferLevel() {
  if (!run_ || run_->link.stopping()) return;
  Json::Value level = LevelJson(LevelInUse());
  if (level == run_->sentLevel) return;
  const Outbox::Added added = run_->outbox.Add(LevelMessage(level));
  // Refused before the login's answer: the loop sends it once that comes.
  if (!added.queued) return;
  run_->sentLevel = std::move(level);
  if (added.wake) AskFlush(run_);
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
  auto run = std::make_shared<Run>();
  run->self = run;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (run_ && !run_->finished && !run_->link.stopping()) return 0;
    run->sink = sink_;
    run->session = shared_from_this();
    run_ = run;
  }
  SessionLoop* loop = SessionLoop::Get();
  if (!loop) {
    run->finished = true;
    run->session.reset();
    ReportNotConnected();
    return -1;
  }
  loop->Post([run] {
    run->Dispatch([&run](Session& s) { s.BeginAttempt(*run); });
  });
  return 0;
}

void Session::Stop() {
  std::shared_ptr<Run> run;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    run = run_;
  }
  if (!run || run->finished) return;
  run->link.RequestStop();
  SessionLoop* loop = SessionLoop::Get();
  loop->Post([run] { run->Finish(); });
  // Waits for a listener call in progress; from the loop thread none can be.
  if (!loop->InLoopThread()) std::lock_guard<std::mutex> active(activeMutex_);
}

void Session::ReportNotConnected() {
  if (yc::FailureLogOn()) yc::LogFailure("swplay: session of %s cannot be started", Describe().c_str());
  std::lock_guard<std::mutex> active(activeMutex_);
  if (listener_) listener_->onDisconnected(SW_DISCONNECT_CONNECT_FAILED);
}

void Session::ReportUndecodable() {
  std::lock_guard<std::mutex> active(activeMutex_);
  if (listener_) listener_->onDisconnected(SW_DISCONNECT_UNDECODABLE);
}

void Session::BeginAttempt(Run& run) {
  LoginParams login;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    login = login_;
  }
  run.addresses = ResolveAddresses(login.host, login.port);
  run.nextAddress = 0;
  run.connectDeadline = Clock::now() + kConnectTimeout;
  TryNextAddress(run);
}

void Session::TryNextAddress(Run& run) {
  int bufferSize = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bufferSize = bufferSize_;
  }
  SessionLoop* loop = SessionLoop::Get();
  while (run.nextAddress < run.addresses.size()) {
    const Link::Begin begun = run.link.StartConnect(run.addresses[run.nextAddress++], bufferSize);
    if (begun == Link::Begin::Failed) continue;
    if (begun == Link::Begin::Connected && !run.link.FinishConnect()) {
      run.link.Close();
      continue;
    }
    // A descriptor the kernel will not watch fails this phone, not the others.
    if (!loop->Watch(run.link.fd(), begun == Link::Begin::Connected ? EPOLLIN : EPOLLOUT, run.Shared())) {
      run.link.Close();
      continue;
    }
    run.watching = true;
    if (begun == Link::Begin::Connected) {
      AfterConnect(run);
    } else {
      run.phase = Run::Phase::Connecting;
      run.ArmAt(run.connectDeadline);
    }
    return;
  }
  AttemptFailed(run);
}

void Session::OnConnectReady(Run& run) {
  if (!run.link.FinishConnect()) {
    run.DropLink();
    TryNextAddress(run);
    return;
  }
  if (!SessionLoop::Get()->Modify(run.link.fd(), EPOLLIN)) {
    run.DropLink();
    AttemptFailed(run);
    return;
  }
  AfterConnect(run);
}

void Session::AfterConnect(Run& run) {
  run.decoder = swwire::Decoder();
  run.outbox.Open();
  run.outbox.AddOwn(LoginMessage(run));
  run.phase = Run::Phase::LoggingIn;
  if (!FlushOutbox(run)) return;
  run.ArmAt(Clock::now() + kLoginTimeout);
}

void Session::OnLoginReadable(Run& run) {
  char buffer[4096];
  const long n = run.link.Read(buffer, sizeof buffer);
  if (n == -2) return;
  if (n <= 0) {
    run.DropLink();
    AttemptFailed(run);
    return;
  }
  run.decoder.Feed(buffer, size_t(n));
  swwire::Message m;
  while (run.decoder.Next(m)) {
    Json::Value control;
    if (m.kind != swwire::Kind::Control || !swwire::ParseControl(m.payload, control) ||
        control["type"].asString() != swwire::kLoginResult) {
      continue;
    }
    if (swwire::IntOf(control, "code", -1) != swwire::kLoginOk) {
      End(run, Outcome::Refused, swwire::TextOf(control, "msg"));
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      run.outbox.AcceptInput();
      // A level chosen while the login was on its way.
      Json::Value level = LevelJson(LevelInUse());
      if (level != run.sentLevel) {
        run.outbox.AddOwn(LevelMessage(level));
        run.sentLevel = std::move(level);
      }
    }
    run.reconnectAttempt = 0;
    run.phase = Run::Phase::Serving;
    // The first ping goes at once; what came with the answer is served now.
    run.nextPing = Clock::now();
    if (!FlushOutbox(run)) return;
    run.Notify(listener_, [](SWDataSourceListener* l) { l->onConnected(); });
    if (run.link.stopping()) return;
    run.ArmAt(run.nextPing);
    ServeBuffered(run);
    return;
  }
  if (run.decoder.broken()) {
    run.DropLink();
    AttemptFailed(run);
  }
}

void Session::OnServeReadable(Run& run) {
  // One buffer for every session: only the loop thread reads. Never freed,
  // like the loop itself, which reads on while the process exits.
  constexpr size_t kReadBufferBytes = 256 * 1024;
  static char* const buffer = new char[kReadBufferBytes];
  const long n = run.link.Read(buffer, kReadBufferBytes);
  if (n == -2) return;
  if (n <= 0) {
    ConnectionLost(run);
    return;
  }
  run.decoder.Feed(buffer, size_t(n));
  ServeBuffered(run);
}

void Session::ServeBuffered(Run& run) {
  swwire::Message m;
  bool asked = false;
  while (!run.link.stopping() && run.decoder.Next(m)) {
    if (m.kind == swwire::Kind::Video && !m.payload.empty()) {
      ++run.framesSinceInfo;
      const bool key = (m.payload[0] & swwire::kVideoKeyFrame) != 0;
      if (run.sink && run.sink->OnVideoPacket(m.payload.substr(1), key)) {
        Json::Value request(Json::objectValue);
        request["type"] = swwire::kKeyFrameRequest;
        run.outbox.AddOwn(swwire::EncodeControl(request));
        asked = true;
      }
      if (run.sink && run.sink->CannotDecode()) {
        End(run, Outcome::Undecodable);
        return;
      }
    } else if (m.kind == swwire::Kind::Control && HandleControl(run, m.payload)) {
      return;
    }
  }
  if (run.decoder.broken()) {
    ConnectionLost(run);
    return;
  }
  if (asked && !run.link.stopping()) FlushOutbox(run);
}

void Session::OnDeadline(Run& run) {
  switch (run.phase) {
    case Run::Phase::Connecting:
    case Run::Phase::LoggingIn:
      run.DropLink();
      AttemptFailed(run);
      break;
    case Run::Phase::Serving: {
      const auto now = Clock::now();
      const auto stall = run.outbox.StallDeadline();
      if (stall && now >= *stall) {
        End(run, Outcome::NotDraining);
        return;
      }
      if (now >= run.nextPing) {
        Json::Value ping(Json::objectValue);
        ping["type"] = swwire::kPing;
        ping["t"] = Json::Int64(NowMicros());
        run.outbox.AddOwn(swwire::EncodeControl(ping));
        run.nextPing = now + kPingInterval;
        if (!FlushOutbox(run)) return;
      }
      ArmServing(run);
      break;
    }
    case Run::Phase::Waiting:
      BeginAttempt(run);
      break;
    case Run::Phase::Done:
      break;
  }
}

bool Session::FlushOutbox(Run& run) {
  if (run.phase != Run::Phase::LoggingIn && run.phase != Run::Phase::Serving) return false;
  switch (run.outbox.Flush(run.link.fd())) {
    case Outbox::Flushed::Drained:
      return WatchWrites(run, false);
    case Outbox::Flushed::Waiting:
      if (!WatchWrites(run, true)) return false;
      if (run.phase == Run::Phase::Serving) ArmServing(run);
      return true;
    case Outbox::Flushed::Broken:
      LinkBroke(run);
      return false;
    case Outbox::Flushed::NotDraining:
      End(run, Outcome::NotDraining);
      return false;
  }
  return false;
}

// The loop hears when a full socket takes bytes again, and only then.
bool Session::WatchWrites(Run& run, bool on) {
  if (run.watchingWrites == on) return true;
  if (!SessionLoop::Get()->Modify(run.link.fd(), on ? EPOLLIN | EPOLLOUT : EPOLLIN)) {
    LinkBroke(run);
    return false;
  }
  run.watchingWrites = on;
  return true;
}

// The next ping, or sooner the moment a phone that stopped reading is let go.
void Session::ArmServing(Run& run) {
  Clock::time_point when = run.nextPing;
  if (const auto stall = run.outbox.StallDeadline()) when = std::min(when, *stall);
  // A deadline already armed before it comes first and arms again.
  if (run.deadline > Clock::now() && run.deadline <= when) return;
  run.ArmAt(when);
}

void Session::LinkBroke(Run& run) {
  if (run.phase == Run::Phase::Serving) {
    ConnectionLost(run);
  } else {
    run.DropLink();
    AttemptFailed(run);
  }
}

void Session::AttemptFailed(Run& run) {
  if (run.reconnectAttempt == 0) {
    End(run, Outcome::Failed);
  } else if (run.reconnectAttempt == std::size(kReconnectWaits)) {
    End(run, Outcome::Lost);
  } else {
    ConnectionLost(run);
  }
}

// Also the next step of restoring it: each call is one more attempt.
void Session::ConnectionLost(Run& run) {
  run.DropLink();
  const size_t attempt = ++run.reconnectAttempt;
  if (yc::FailureLogOn())
    yc::LogFailure("swplay: session of %s lost its connection, reconnecting (attempt %zu)", Describe().c_str(),
                   attempt);
  run.phase = Run::Phase::Waiting;
  run.Notify(listener_, [&](SWDataSourceListener* l) { l->onReconnecting(int(attempt)); });
  if (run.link.stopping()) return;
  run.ArmAt(Clock::now() + kReconnectWaits[attempt - 1]);
}

void Session::End(Run& run, Outcome outcome, const std::string& message) {
  run.DropLink();
  // In the order of Outcome.
  static constexpr const char* kEnds[] = {"login refused", "no connection", "taken off the phone", "connection lost",
                                          "video cannot be decoded", "the phone stopped taking input"};
  static_assert(std::size(kEnds) == size_t(Outcome::NotDraining) + 1);
  if (yc::FailureLogOn())
    yc::LogFailure("swplay: session of %s ended: %s%s%s%s", Describe().c_str(), kEnds[int(outcome)],
                   message.empty() ? "" : " (the phone says: ", message.c_str(), message.empty() ? "" : ")");
  switch (outcome) {
    case Outcome::Refused:
      run.Notify(listener_,
                 [&](SWDataSourceListener* l) { l->onDisconnected(SW_DISCONNECT_LOGIN_REFUSED, message.c_str()); });
      break;
    case Outcome::Kicked:
      run.Notify(listener_,
                 [&](SWDataSourceListener* l) { l->onDisconnected(SW_DISCONNECT_KICKED, message.c_str()); });
      break;
    case Outcome::Failed:
      run.Notify(listener_, [](SWDataSourceListener* l) { l->onDisconnected(SW_DISCONNECT_CONNECT_FAILED); });
      break;
    case Outcome::Lost:
      run.Notify(listener_, [](SWDataSourceListener* l) { l->onDisconnected(SW_DISCONNECT_LOST); });
      break;
    case Outcome::Undecodable:
      run.Notify(listener_, [](SWDataSourceListener* l) { l->onDisconnected(SW_DISCONNECT_UNDECODABLE); });
      break;
    case Outcome::NotDraining:
      run.Notify(listener_, [](SWDataSourceListener* l) { l->onDisconnected(SW_DISCONNECT_NOT_DRAINING); });
      break;
  }
  run.Finish();
}

bool Session::HandleControl(Run& run, const std::string& payload) {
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
    End(run, Outcome::Kicked, swwire::TextOf(control, "msg"));
    return true;
  }
  return false;
}

int Session::SendInput(std::string bytes, Outbox::Kind kind) {
  std::shared_ptr<Run> run;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    run = run_;
  }
  if (!run || run->link.stopping()) return SW_ERR_NOT_CONNECTED;
  const Outbox::Added added = run->outbox.Add(std::move(bytes), kind);
  if (added.wake) AskFlush(run);
  return added.queued ? SW_OK : SW_ERR_NOT_CONNECTED;
}

void Session::AskFlush(const std::shared_ptr<Run>& run) {
  SessionLoop* loop = SessionLoop::Get();
  if (!loop) return;
  loop->Post([run] {
    run->Dispatch([&run](Session& s) { s.FlushOutbox(*run); });
  });
}

int Session::SendKey(int action, int code) {
  Json::Value key(Json::objectValue);
  key["type"] = swwire::kKey;
  key["action"] = action;
  key["code"] = code;
  return SendInput(swwire::EncodeControl(key));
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
  return SendInput(swwire::EncodeControl(touch),
                   action == SW_TOUCH_MOVE ? Outbox::Kind::TouchMove : Outbox::Kind::Other);
}

int Session::SendClipboard(const char* bytes, int length) {
  if (length < 0 || length > kMaxClipboardBytes || (length > 0 && !bytes)) return SW_ERR_INVALID_ARGUMENT;
  return SendInput(swwire::Encode(swwire::Kind::Clipboard, std::string_view(bytes ? bytes : "", size_t(length))));
}

int Session::CurrentLevel(VideoLevel& level) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (levels_.empty()) return -1;
  level = LevelInUse();
  return 0;
}

std::string Session::Describe() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return login_.padCode + " at " + login_.host + ":" + std::to_string(login_.port);
}

VideoLevel Session::LevelInUse() const {
  if (levels_.empty()) return VideoLevel();
  return levels_[size_t(std::clamp(levelIndex_, 0, int(levels_.size()) - 1))];
}

std::string Session::LoginMessage(Run& run) {
  std::lock_guard<std::mutex> lock(mutex_);
  Json::Value login(Json::objectValue);
  login["type"] = swwire::kLogin;
  login["userId"] = login_.userId;
  login["sessionId"] = login_.sessionId;
  login["padCode"] = login_.padCode;
  login["video"] = run.sink != nullptr;
  login["businessType"] = businessType_;
  run.sentLevel = LevelJson(LevelInUse());
  login["level"] = run.sentLevel;
  return swwire::EncodeControl(login);
}

}  // namespace swplay
