// AcceptLoop: the phone's accept thread. The client calls (Login, Touch,
// Key, ...): the clients' reader threads. The rest: the farm's caller.
#include "phones/phone.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <opencv2/imgcodecs.hpp>

#include "phones/connection.h"
#include "phones/input_log.h"
#include "phones/phone_screen.h"
#include "phones/stream_kit.h"
#include "swwire/control.h"

namespace simphones {

namespace {

// Names of the Linux input key codes the viewer sends.
std::string KeyName(int code) {
  switch (code) {
    case 114:
      return "VOLUME_DOWN";
    case 115:
      return "VOLUME_UP";
    case 116:
      return "POWER";
    case 139:
      return "MENU";
    case 158:
      return "BACK";
    case 172:
      return "HOME";
    default:
      return "KEY_" + std::to_string(code);
  }
}

// Two lowercase digits per byte, high nibble first: the byte 0x3A becomes "3a".
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

bool IsUtf8(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The lead byte's high bits give the count of continuation bytes: 110xxxxx one, 1110xxxx two,
    // 11110xxx three; any other byte here, a lone 10xxxxxx included, gives -1.
    const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Also fails when the last continuation byte would fall past the end, as for a string ending
    // in a lone 0xC3.
    if (extra < 0 || i + size_t(extra) >= bytes.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(bytes[i + size_t(k)]) >> 6) != 2) return false;
    }
    i += size_t(extra) + 1;
  }
  return true;
}

}  // namespace

Phone::Phone(PhoneSeed seed, std::shared_ptr<InputLog> log) : seed_(std::move(seed)), log_(std::move(log)) {
  state_.padCode = seed_.padCode;
  state_.width = seed_.width;
  state_.height = seed_.height;
}

Phone::~Phone() { Stop(); }

// Binds on loopback only; port 0 lets the kernel pick one, read back through getsockname. Any
// failure closes the socket, leaves listenFd_ at -1 and returns 0, and the accept thread starts
// only after all three calls succeed.
uint16_t Phone::Listen(uint16_t port) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return 0;
  const int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return 0;
  }
  port_ = ntohs(address.sin_port);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return port_;
}

void Phone::AcceptLoop() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // Interrupted or aborted accepts are retried; any other failure, such as the one Stop causes
      // by shutting the socket down, ends the thread.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Finished clients are reaped on each new accept, so the list does not fill with dead
    // connections.
    ReapFinished();
    auto client = std::make_shared<Connection>(fd, *this);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Checked under the lock Stop uses to swap the list out, so a client accepted during Stop is
      // never added or started.
      if (stopped_) {
        ::close(fd);
        return;
      }
      clients_.push_back(client);
    }
    client->Start();
  }
}

void Phone::ReapFinished() {
  std::vector<std::shared_ptr<Connection>> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = clients_.begin(); it != clients_.end();) {
      if ((*it)->finished()) {
        done.push_back(*it);
        it = clients_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Join waits on the client's threads, so it runs with mutex_ released.
  for (auto& client : done) client->Join();
}

void Phone::Stop() {
  std::vector<std::shared_ptr<Connection>> clients;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the swap, so AcceptLoop adds no client after this point and Login answers
    // Unavailable.
    stopped_ = true;
    clients.swap(clients_);
  }
  if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  // Closed only after the accept thread has been joined, so accept4 never runs on a closed
  // descriptor.
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    clients.insert(clients.end(), clients_.begin(), clients_.end());
    clients_.clear();
  }
  // Every client is dropped before any is joined, so they wind down together; a second Stop, as
  // from the destructor, finds nothing left to do.
  for (auto& client : clients) client->Drop();
  for (auto& client : clients) client->Join();
}

bool Phone::Screenshot(std::string& png) {
  // A fresh PhoneScreen leaves the streamers' cached pictures alone, and Snapshot(false, ...) does
  // not advance the frame counter.
  PhoneScreen screen;
  // The panel has the seed's own size; Draw rotates a landscape picture into it and Upright turns
  // it back for the PNG.
  cv::Mat panel(seed_.height, seed_.width, CV_8UC4);
  const ScreenState state = Snapshot(false, "");
  screen.Draw(state, panel);
  std::vector<uint8_t> bytes;
  try {
    if (!cv::imencode(".png", PhoneScreen::Upright(panel, state.orientation), bytes)) return false;
  } catch (const cv::Exception&) {
    return false;
  }
  png.assign(bytes.begin(), bytes.end());
  return true;
}

void Phone::Reboot(bool reset, std::chrono::milliseconds duration) {
  std::vector<std::shared_ptr<Connection>> clients;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    availableAt_ = std::chrono::steady_clock::now() + duration;
    state_.frameNumber = 0;
    state_.trail.clear();
    state_.lastKey.clear();
    state_.clipboard.clear();
    // Identity and the last received file survive both kinds; only a reset puts the orientation
    // back to 0.
    if (reset) state_.orientation = 0;
    clients = clients_;
  }
  Json::Value entry(Json::objectValue);
  entry["kind"] = reset ? "reset" : "reboot";
  log_->Write(seed_.padCode, entry);
  // Every client is dropped, not just the current one, after the entry is logged and with mutex_
  // released.
  for (auto& client : clients) client->Drop();
}

void Phone::Rotate(int orientation) {
  std::shared_ptr<Connection> client;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored as given; the screen treats odd values as landscape. Only the current client is told.
    state_.orientation = orientation;
    client = current_.lock();
  }
  Json::Value entry(Json::objectValue);
  entry["kind"] = "rotate";
  entry["orientation"] = orientation;
  log_->Write(seed_.padCode, entry);
  if (client) client->SendRotation(orientation);
}

void Phone::Kick() {
  std::shared_ptr<Connection> client;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    client = current_.lock();
    // Cleared under the lock, so a Rotate or Drop that follows finds no client even before the
    // kicked one ends.
    current_.reset();
  }
  if (client) client->Kick(swwire::kKickedByAdmin, "taken off this phone by the service");
}

void Phone::SetIdentity(const std::map<std::string, std::string>& fields) {
  Json::Value entry(Json::objectValue);
  entry["kind"] = "identity";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [name, value] : fields) {
      state_.identity[name] = value;
      entry[name] = value;
    }
  }
  log_->Write(seed_.padCode, entry);
}

void Phone::SetReading(bool reading) {
  std::vector<std::shared_ptr<Connection>> clients;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    reading_ = reading;
    clients = clients_;
  }
  for (auto& client : clients) client->ReadingChanged();
}

void Phone::Drop() {
  std::shared_ptr<Connection> client;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    client = current_.lock();
  }
  if (client) client->Drop();
}

Phone::LoginResult Phone::Login(const std::shared_ptr<Connection>& client, long long userId,
                                const std::string& sessionId, const std::string& padCode, bool video) {
  LoginResult result = LoginResult::Accepted;
  std::shared_ptr<Connection> previous;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked before the credentials, and returns without a log entry.
    if (stopped_ || std::chrono::steady_clock::now() < availableAt_) return LoginResult::Unavailable;
    // The user id is compared as decimal text against the seed's; a mismatch in any of the three
    // fields refuses the login and leaves current_ as it was.
    if (padCode != seed_.padCode || sessionId != seed_.sessionId || std::to_string(userId) != seed_.userId) {
      result = LoginResult::Refused;
    } else {
      previous = current_.lock();
      current_ = client;
    }
  }
  Json::Value entry(Json::objectValue);
  entry["kind"] = "login";
  entry["ok"] = result == LoginResult::Accepted;
  entry["userId"] = Json::Int64(userId);
  entry["video"] = video;
  log_->Write(seed_.padCode, entry);
  // The replaced client is kicked only after the lock is released and the login logged.
  if (previous) previous->Kick(swwire::kKickedByOtherClient, "another client took over this phone");
  return result;
}

void Phone::Ended(const Connection* client) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Clears current_ only if it still names this client, so a connection ending after being
  // replaced does not unseat the one that took over.
  if (current_.lock().get() == client) current_.reset();
}

void Phone::Touch(int action, const std::vector<TouchPoint>& points, int spaceWidth, int spaceHeight) {
  for (size_t i = 0; i < points.size(); ++i) {
    const TouchPoint& p = points[i];
    const bool placed = p.x >= 0 && p.y >= 0;
    // Scales to the phone's size: x 360 in a 720-wide space on a 1080-wide phone gives 540, using
    // a 64-bit product. A space size of 0 or less passes the coordinate through; a negative
    // coordinate gives -1.
    const int nativeX = !placed ? -1 : spaceWidth > 0 ? int(int64_t(p.x) * seed_.width / spaceWidth) : p.x;
    const int nativeY = !placed ? -1 : spaceHeight > 0 ? int(int64_t(p.y) * seed_.height / spaceHeight) : p.y;
    Json::Value entry(Json::objectValue);
    entry["kind"] = "touch";
    entry["action"] = action;
    entry["pointer"] = Json::UInt(i);
    entry["x"] = p.x;
    entry["y"] = p.y;
    entry["width"] = spaceWidth;
    entry["height"] = spaceHeight;
    entry["nativeX"] = nativeX;
    entry["nativeY"] = nativeY;
    // Only the first pointer feeds the trail; action 0 marks a stroke start, which the screen does
    // not join to the previous point. The oldest points drop beyond kTrailLength.
    if (i == 0 && placed) {
      std::lock_guard<std::mutex> lock(mutex_);
      state_.trail.push_back({nativeX, nativeY, action == 0});
      while (state_.trail.size() > kTrailLength) state_.trail.pop_front();
    }
    log_->Write(seed_.padCode, entry);
  }
}

void Phone::Key(int action, int code) {
  const std::string name = KeyName(code);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.lastKey = name;
  }
  Json::Value entry(Json::objectValue);
  entry["kind"] = "key";
  entry["action"] = action;
  entry["code"] = code;
  entry["name"] = name;
  log_->Write(seed_.padCode, entry);
}

void Phone::Clipboard(const std::string& bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_.clipboard = bytes;
  }
  Json::Value entry(Json::objectValue);
  entry["kind"] = "clipboard";
  entry["length"] = Json::UInt(bytes.size());
  entry["bytes"] = Hex(bytes);
  // The raw bytes are always logged as hex; the text is added only when it passes the UTF-8 shape
  // check.
  if (IsUtf8(bytes)) entry["text"] = bytes;
  log_->Write(seed_.padCode, entry);
}

void Phone::ShowReceivedFile(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_.lastFile = name;
}

void Phone::LevelChanged(int width, int height, int fps, int bitrate, int gop) {
  Json::Value entry(Json::objectValue);
  entry["kind"] = "level";
  entry["width"] = width;
  entry["height"] = height;
  entry["fps"] = fps;
  entry["bitrate"] = bitrate;
  entry["gop"] = gop;
  log_->Write(seed_.padCode, entry);
}

int Phone::orientation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_.orientation;
}

std::unique_ptr<StreamKit> Phone::TakeStreamKit() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Hands over the kit kept by KeepStreamKit, leaving none behind, or a new one when none is kept.
  return streamKit_ ? std::move(streamKit_) : std::make_unique<StreamKit>();
}

void Phone::KeepStreamKit(std::unique_ptr<StreamKit> kit) {
  std::lock_guard<std::mutex> lock(mutex_);
  streamKit_ = std::move(kit);
}

ScreenState Phone::Snapshot(bool countFrame, const std::string& levelText) {
  std::string clock = ClockText();
  std::lock_guard<std::mutex> lock(mutex_);
  // Streamer ticks pass true and advance the counter; screenshots pass false. The copy lets
  // drawing run without the lock.
  if (countFrame) ++state_.frameNumber;
  ScreenState copy = state_;
  copy.levelText = levelText;
  copy.clockText = std::move(clock);
  return copy;
}

}  // namespace simphones
