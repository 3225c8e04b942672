// ReadLoop: the reader thread. WriteLoop: the writer thread. StreamLoop: the
// streamer thread. Kick, Drop and SendRotation: the phone's caller.
#include "phones/connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <opencv2/core.hpp>

#include "phones/phone.h"
#include "phones/phone_screen.h"
#include "phones/stream_kit.h"
#include "phones/time_strip.h"
#include "swwire/control.h"
#include "swwire/framing.h"

namespace simphones {

namespace {

using Clock = std::chrono::steady_clock;

// Applied as the receive timeout until a login succeeds, then set back to 0, which lets reads
// block without limit.
constexpr int kLoginTimeoutSeconds = 5;
// More unsent frames than this and the client is not keeping up: they are
// dropped and the stream goes on from a key frame.
constexpr int kMaxQueuedVideo = 60;

// The result of setsockopt is ignored; zero seconds means no timeout.
void SetReceiveTimeout(int fd, int seconds) {
  const timeval timeout{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

// The level a client asks for, within what the encoder takes.
EncoderLevel LevelOf(const Json::Value& level) {
  // Missing fields fall back to 432x768 at 20 fps, 1024 kbps and gop 45, and SaneLevel then clamps
  // each one, so a width of 5000 becomes 4096.
  return SaneLevel({swwire::IntOf(level, "width", 432), swwire::IntOf(level, "height", 768),
                    swwire::IntOf(level, "fps", 20), swwire::IntOf(level, "bitrate", 1024),
                    swwire::IntOf(level, "gop", 45)});
}

bool SameLevel(const EncoderLevel& a, const EncoderLevel& b) {
  return a.width == b.width && a.height == b.height && a.fps == b.fps && a.bitrateKbps == b.bitrateKbps &&
         a.gop == b.gop;
}

Json::Value Control(const char* type) {
  Json::Value v(Json::objectValue);
  v["type"] = type;
  return v;
}

}  // namespace

Connection::Connection(int fd, Phone& phone) : phone_(phone), fd_(fd) {}

// Drop shuts the socket so the reader's blocked read returns. Join then waits for the reader,
// which itself joins the writer and the streamer.
Connection::~Connection() {
  Drop();
  Join();
}

void Connection::Start() {
  // The writer starts before the reader, so writer_ is set before the reader could end and try to
  // join it.
  writer_ = std::thread([this] { WriteLoop(); });
  reader_ = std::thread([this] { ReadLoop(); });
}

// Only the reader is joined here; it joins the other two threads before it returns.
void Connection::Join() {
  if (reader_.joinable()) reader_.join();
}

// fdMutex_ keeps the shutdown off a descriptor the reader has already closed. shut_ then releases
// a reader that is waiting in WaitUntilReading.
void Connection::ShutdownSocket() {
  {
    std::lock_guard<std::mutex> lock(fdMutex_);
    if (!fdClosed_) ::shutdown(fd_, SHUT_RDWR);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  shut_ = true;
  wake_.notify_all();
}

void Connection::ReadingChanged() {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_.notify_all();
}

// Blocks while the phone is not reading. Returns false once the socket was shut, which ends the
// read loop.
bool Connection::WaitUntilReading() {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [this] { return shut_ || phone_.reading(); });
  return !shut_;
}

void Connection::Drop() { ShutdownSocket(); }

// closeAfter makes the writer shut the socket after this message, so the kick is the last thing
// the client receives.
void Connection::Kick(int code, const std::string& message) {
  Json::Value kicked = Control(swwire::kKicked);
  kicked["code"] = code;
  kicked["msg"] = message;
  Queue(swwire::EncodeControl(kicked), false, true);
}

void Connection::SendRotation(int orientation) {
  Json::Value rotation = Control(swwire::kRotation);
  rotation["orientation"] = orientation;
  Queue(swwire::EncodeControl(rotation));
}

void Connection::Queue(std::string bytes, bool video, bool closeAfter) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Called from the reader, the streamer and the phone; once stopping_ is set, anything queued is
  // discarded.
  if (stopping_) return;
  // At 60 waiting frames, every queued video entry is dropped, this frame included, and the next
  // picture is forced to be a key frame. Control messages and frame remnants (stored as non-video)
  // stay.
  if (video && queuedVideo_ >= kMaxQueuedVideo) {
    std::erase_if(outgoing_, [](const Outgoing& o) { return o.video; });
    queuedVideo_ = 0;
    forceKeyFrame_ = true;
    return;
  }
  const auto delay = phone_.delay();
  if (video && delay.count() == 0 && outgoing_.empty() && !sending_) {
    // Nothing waits before this frame: the streamer sends it itself, sparing
    // the writer's wake-up, as far as the socket takes it at once.
    sending_ = true;
    lock.unlock();
    const long sent = swwire::SendWithoutWaiting(fd_, bytes);
    lock.lock();
    sending_ = false;
    if (sent < 0) {
      lock.unlock();
      // A failed send ends the connection.
      ShutdownSocket();
      return;
    }
    if (size_t(sent) < bytes.size()) {
      // The rest of a frame begun: the writer sends it first, and it is
      // never dropped, which would break the stream's framing.
      bytes.erase(0, size_t(sent));
      // Stored as non-video, so the purge above never removes it, and due at once, so the writer
      // does not hold it back.
      outgoing_.push_front({Clock::now(), std::move(bytes), false, false});
    }
    if (!outgoing_.empty()) wake_.notify_all();
    return;
  }
  // queuedVideo_ counts only the video entries in outgoing_; the writer decrements it as it takes
  // each one.
  queuedVideo_ += video ? 1 : 0;
  outgoing_.push_back({Clock::now() + delay, std::move(bytes), video, closeAfter});
  wake_.notify_all();
}

void Connection::WriteLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Entries go out strictly in order, each no earlier than its due time, so a delayed front
    // entry holds back those behind it. The writer also waits while the streamer's direct send is
    // in flight.
    wake_.wait(lock, [this] { return stopping_ || (!outgoing_.empty() && !sending_); });
    if (stopping_) return;
    const auto due = outgoing_.front().due;
    if (Clock::now() < due) {
      // Wakes at the due time or on stop, then rechecks from the top, because a remnant may have
      // been pushed to the front meanwhile.
      wake_.wait_until(lock, due, [this] { return stopping_; });
      continue;
    }
    Outgoing next = std::move(outgoing_.front());
    outgoing_.pop_front();
    queuedVideo_ -= next.video ? 1 : 0;
    sending_ = true;
    lock.unlock();
    const bool sent = swwire::SendAll(fd_, next.bytes);
    // A failed send or a closeAfter entry shuts the socket, but the writer keeps looping until the
    // reader sets stopping_.
    if (!sent || next.closeAfter) ShutdownSocket();
    lock.lock();
    sending_ = false;
  }
}

// The connection ends here. When reading stops, this thread stops the writer and the streamer,
// joins them, closes the descriptor and tells the phone.
void Connection::ReadLoop() {
  SetReceiveTimeout(fd_, kLoginTimeoutSeconds);
  swwire::Decoder decoder;
  bool loggedIn = false;
  char buffer[64 * 1024];
  // Before each read, the loop waits while the phone is not reading, so input from the client
  // pauses too.
  for (bool open = true; open && WaitUntilReading();) {
    const long n = swwire::ReadSome(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    decoder.Feed(buffer, size_t(n));
    swwire::Message m;
    while (open && decoder.Next(m)) {
      Json::Value control;
      const bool isControl = m.kind == swwire::Kind::Control && swwire::ParseControl(m.payload, control);
      if (!loggedIn) {
        // The first message must be a login; anything else ends the talk.
        open = isControl && control["type"].asString() == swwire::kLogin && LogIn(control);
        loggedIn = open;
        // After login the receive timeout is removed, so an idle client that has logged in is
        // kept.
        if (open) SetReceiveTimeout(fd_, 0);
      } else if (m.kind == swwire::Kind::Clipboard) {
        phone_.Clipboard(m.payload);
        // Each clipboard message is acknowledged with code 0 after it is passed to the phone.
        Json::Value result = Control(swwire::kClipboardResult);
        result["code"] = 0;
        Queue(swwire::EncodeControl(result));
      } else if (isControl) {
        HandleControl(control);
      }
    }
    if (decoder.broken()) break;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the joins, so the writer and the streamer leave their waits and the joins can
    // return.
    stopping_ = true;
    wake_.notify_all();
  }
  if (streamer_.joinable()) streamer_.join();
  if (writer_.joinable()) writer_.join();
  {
    std::lock_guard<std::mutex> lock(fdMutex_);
    ::close(fd_);
    // Closed under fdMutex_ and marked closed, so a later ShutdownSocket does not touch the
    // descriptor number.
    fdClosed_ = true;
  }
  phone_.Ended(this);
  finished_ = true;
}

bool Connection::LogIn(const Json::Value& login) {
  const bool video = swwire::BoolOf(login, "video");
  const Phone::LoginResult result =
      phone_.Login(shared_from_this(), swwire::Int64Of(login, "userId", -1), swwire::TextOf(login, "sessionId"),
                   swwire::TextOf(login, "padCode"), video);
  // Unavailable ends the talk with no answer.
  if (result == Phone::LoginResult::Unavailable) return false;
  Json::Value answer = Control(swwire::kLoginResult);
  if (result == Phone::LoginResult::Refused) {
    answer["code"] = swwire::kLoginRefused;
    answer["msg"] = "login refused: wrong user, session or phone";
    // Sent directly rather than queued: the reader then returns false and sets stopping_, and the
    // writer discards whatever is still queued.
    swwire::SendAll(fd_, swwire::EncodeControl(answer));
    return false;
  }
  answer["code"] = swwire::kLoginOk;
  Queue(swwire::EncodeControl(answer));
  // The rotation is queued after the login answer, so the client receives it second.
  SendRotation(phone_.orientation());
  if (video) {
    const EncoderLevel wanted = LevelOf(login["level"]);
    int version = 0;
    {
      // Taken here, not by the streamer: a level message read before the
      // streamer runs must find the login's level to change.
      std::lock_guard<std::mutex> lock(mutex_);
      level_ = wanted;
      version = levelVersion_;
    }
    // A streamer runs only for video logins; the reader joins it when the connection ends.
    streamer_ = std::thread([this, wanted, version] { StreamLoop(wanted, version); });
  }
  return true;
}

void Connection::HandleControl(const Json::Value& message) {
  const std::string type = message["type"].asString();
  if (type == swwire::kPing) {
    Json::Value pong = Control(swwire::kPong);
    pong["t"] = message["t"];
    Queue(swwire::EncodeControl(pong));
  } else if (type == swwire::kTouch) {
    const Json::Value& xs = message["x"];
    const Json::Value& ys = message["y"];
    // A touch is ignored unless x and y are arrays of equal size holding 1 to 10 points; a
    // non-integer coordinate becomes -1.
    if (!xs.isArray() || !ys.isArray() || xs.size() != ys.size() || xs.empty() || xs.size() > 10) return;
    std::vector<TouchPoint> points;
    for (Json::ArrayIndex i = 0; i < xs.size(); ++i) {
      points.push_back({xs[i].isInt() ? xs[i].asInt() : -1, ys[i].isInt() ? ys[i].asInt() : -1});
    }
    phone_.Touch(swwire::IntOf(message, "action", -1), points, swwire::IntOf(message, "width"),
                 swwire::IntOf(message, "height"));
  } else if (type == swwire::kKey) {
    phone_.Key(swwire::IntOf(message, "action", -1), swwire::IntOf(message, "code", -1));
  } else if (type == swwire::kLevel) {
    const EncoderLevel wanted = LevelOf(message["level"]);
    phone_.LevelChanged(wanted.width, wanted.height, wanted.fps, wanted.bitrateKbps, wanted.gop);
    std::lock_guard<std::mutex> lock(mutex_);
    level_ = wanted;
    // Bumping the version makes the streamer reopen its encoder at this level on its next tick.
    ++levelVersion_;
  } else if (type == swwire::kKeyFrameRequest) {
    std::lock_guard<std::mutex> lock(mutex_);
    forceKeyFrame_ = true;
  }
}

void Connection::StreamLoop(EncoderLevel level, int startVersion) {
  // The phone's stream kit is held for the streamer's whole life and handed back on stop, along
  // with whether its encoder is still open.
  std::unique_ptr<StreamKit> kit = phone_.TakeStreamKit();
  H264Encoder& encoder = kit->encoder;
  PhoneScreen& screen = kit->screen;
  const PhoneSeed& seed = phone_.seed();
  cv::Mat& panel = kit->panel;
  panel.create(seed.height, seed.width, CV_8UC4);
  RowSpans changed;
  int seenVersion = startVersion;
  // An encoder left at this level goes on; its next picture is made a key
  // frame, which is what a new client starts from.
  bool open = kit->encoderOpen && SameLevel(encoder.level(), SaneLevel(level)) ? true : encoder.Open(level);
  bool firstPicture = true;
  auto next = Clock::now();
  for (;;) {
    // The first picture that gets encoded is always a key frame.
    bool forceKey = firstPicture;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Sleeps until the next tick, and leaves at once on stop.
      if (wake_.wait_until(lock, next, [this] { return stopping_; })) break;
      if (levelVersion_ != seenVersion) {
        seenVersion = levelVersion_;
        level = level_;
        open = encoder.Open(level);
      }
      forceKey = forceKey || forceKeyFrame_;
      forceKeyFrame_ = false;
    }
    // SaneLevel keeps fps between 1 and 60, so the division is safe; at 20 fps the tick is 50000
    // microseconds. A loop that falls behind restarts its schedule from now instead of catching up
    // in a burst.
    const auto tick = std::chrono::microseconds(1000000 / level.fps);
    next += tick;
    if (next < Clock::now()) next = Clock::now() + tick;
    // While no encoder is open, the loop keeps ticking until a level message reopens it;
    // firstPicture stays true, so the first picture encoded is still a key frame.
    if (!open) continue;
    firstPicture = false;
    const uint32_t stamp = TimeStripNow();
    const std::string levelText =
        std::to_string(level.width) + "x" + std::to_string(level.height) + "@" + std::to_string(level.fps);
    screen.Draw(phone_.Snapshot(true, levelText), panel, &changed);
    if (seed.timeStrip) {
      PaintTimeStrip(panel.data, panel.cols, panel.rows, int(panel.step), kTimeStripRows, stamp);
      // The strip's rows are added to the changed rows, so the encoder converts them again.
      changed.push_back({panel.rows - kTimeStripRows, panel.rows});
    }
    encoder.Encode(
        panel.data, panel.cols, panel.rows, int(panel.step), forceKey,
        [this](const uint8_t* data, int size, bool key) {
          // Each packet is queued as video, so it is subject to the 60-frame purge in Queue.
          Queue(swwire::EncodeVideo(key, std::string_view(reinterpret_cast<const char*>(data), size_t(size))), true);
        },
        &changed);
  }
  // Returned with the kit, so the next client's streamer can keep this encoder when its level
  // matches.
  kit->encoderOpen = open;
  phone_.KeepStreamKit(std::move(kit));
}

}  // namespace simphones
