/*
 * Stands in for the streaming SDK in tests: every SDK call appends a text line to one process-wide
 * log, which tests read through Calls and CallsStartingWith and clear with Reset. Data sources
 * register their session by id, so tests can fetch a source's listener or script its video-level
 * answer; displays register a surface by address. Player start links the display's surface to the
 * source, which lets OnTouchEvent forward touches, and PutFrame fills the surface with one colour
 * and calls the display's OnFrameReady.
 */
#include "recording_sdk.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace swplay {

// Per-source state held by both the source and the log; the source's destructor leaves it in the
// log, so ListenerOf still answers for a destroyed source until Reset.
class Session {
 public:
  SWDataSourceListener* listener = nullptr;
  VideoLevel levels[8];
  int levelCount = 0;
  int level = 0;
  // When set by SetLevelResult, getVideoLevelResult returns this code instead of picking from the
  // stored levels.
  bool levelResultSet = false;
  VideoLevel levelResult;
  int levelResultCode = 0;
};

// One display's frame and sizes, all guarded by lock; frame holds dstWidth × dstHeight pixels of 4
// bytes once PutFrame has run, and source is set only between player start and stop.
class DisplaySurface {
 public:
  std::mutex lock;
  std::vector<uint8_t> frame;
  int frameWidth = 0, frameHeight = 0;
  int dstWidth = 0, dstHeight = 0;
  int srcWidth = 0, srcHeight = 0;
  std::shared_ptr<SWDataSource> source;
};

class VideoPipeline {};

}  // namespace swplay

namespace recsdk {
namespace {

// All recorded state; lock guards every member.
struct Book {
  std::mutex lock;
  std::vector<std::string> calls;
  std::map<unsigned, SWDataSource*> sources;
  std::map<unsigned, std::shared_ptr<swplay::Session>> sessions;
  std::map<const VideoDisplayWinBase*, std::shared_ptr<swplay::DisplaySurface>> displays;
  unsigned nextId = 1;
  VideoDisplayWinBase* playerDisplay = nullptr;
};

Book& B() {
  // Never deleted, so recording keeps working from destructors that run at program exit.
  static Book* book = new Book;
  return *book;
}

void Record(const std::string& line) {
  std::lock_guard<std::mutex> hold(B().lock);
  B().calls.push_back(line);
}

// E.g. id 3 gives "source#3 ".
std::string Src(const SWDataSource* s) { return "source#" + std::to_string(s->id()) + " "; }

// E.g. action 1, count 2, xs {10, 30}, ys {20, 40} gives "touch 1 2 10,20 30,40"; xs and ys need
// count entries each.
std::string Touch(int action, int count, const int* xs, const int* ys) {
  std::string t = "touch " + std::to_string(action) + " " + std::to_string(count);
  for (int i = 0; i < count; ++i) t += " " + std::to_string(xs[i]) + "," + std::to_string(ys[i]);
  return t;
}

}  // namespace

std::vector<std::string> Calls() {
  std::lock_guard<std::mutex> hold(B().lock);
  return B().calls;
}

std::vector<std::string> CallsStartingWith(const std::string& prefix) {
  std::vector<std::string> out;
  // rfind from position 0 can only match at the start, so this is a prefix test.
  for (const auto& c : Calls())
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

// Displays stay registered, so surfaces of live displays survive; ids restart at 1.
void Reset() {
  std::lock_guard<std::mutex> hold(B().lock);
  B().calls.clear();
  B().sources.clear();
  B().sessions.clear();
  B().nextId = 1;
  B().playerDisplay = nullptr;
}

VideoDisplayWinBase* PlayerDisplay() {
  std::lock_guard<std::mutex> hold(B().lock);
  return B().playerDisplay;
}

SWDataSourceListener* ListenerOf(unsigned id) {
  std::lock_guard<std::mutex> hold(B().lock);
  auto it = B().sessions.find(id);
  return it == B().sessions.end() ? nullptr : it->second->listener;
}

void SetLevelResult(unsigned id, int width, int height, int result) {
  std::lock_guard<std::mutex> hold(B().lock);
  auto it = B().sessions.find(id);
  // An unknown id is ignored.
  if (it == B().sessions.end()) return;
  it->second->levelResultSet = true;
  it->second->levelResult.width = width;
  it->second->levelResult.height = height;
  it->second->levelResultCode = result;
}

void SetSourceSize(VideoDisplayWinBase& display, int width, int height);
void PutFrame(VideoDisplayWinBase& display, uint32_t bgra);

}  // namespace recsdk

// The SDK's classes, recording.

SWRuntime* SWRuntime::getInstance() {
  static SWRuntime* runtime = new SWRuntime;
  return runtime;
}

int SWRuntime::init(int logLevel, const char* folder) {
  recsdk::Record("runtime init " + std::to_string(logLevel));
  return 0;
}

void SWRuntime::deinit() {
  recsdk::Record("runtime deinit");
}

int SWRuntime::loadCodecs() {
  recsdk::Record("runtime loadCodecs");
  return 0;
}

// Ids start at 1 and rise by one per call until Reset.
unsigned SWRuntime::obtainID() {
  std::lock_guard<std::mutex> hold(recsdk::B().lock);
  return recsdk::B().nextId++;
}

SWDataSource::SWDataSource(unsigned id, SWDataSourceListener* listener)
    : id_(id), session_(std::make_shared<swplay::Session>()) {
  session_->listener = listener;
  {
    std::lock_guard<std::mutex> hold(recsdk::B().lock);
    recsdk::B().sources[id] = this;
    recsdk::B().sessions[id] = session_;
  }
  recsdk::Record(recsdk::Src(this) + "new");
}

SWDataSource::~SWDataSource() {
  std::lock_guard<std::mutex> hold(recsdk::B().lock);
  recsdk::B().sources.erase(id_);
}

void SWDataSource::setLoginParams(const std::string& ip, uint16_t port, int userId, const std::string& sessionId,
                                  const std::string& padCode, int reserved) {
  recsdk::Record(recsdk::Src(this) + "setLoginParams " + ip + " " + std::to_string(port) + " " +
                 std::to_string(userId) + " " + sessionId + " " + padCode + " " + std::to_string(reserved));
}

void SWDataSource::setPlayParams(const std::string& text, int p1, int p2, int p3, int p4, int p5, int p6, int p7,
                                 int p8, int p9, int playValue, int p11, int p12) {
  // Lines longer than the buffer are cut by snprintf.
  char line[256];
  std::snprintf(line, sizeof line, "setPlayParams '%s' %d %d %d %d %d %d %d %d %d %d %d %d", text.c_str(), p1, p2,
                p3, p4, p5, p6, p7, p8, p9, playValue, p11, p12);
  recsdk::Record(recsdk::Src(this) + line);
}

void SWDataSource::setVideoLevels(const VideoLevel* levels, int count) {
  std::string line = "setVideoLevels " + std::to_string(count);
  // Only the first 8 levels are stored and logged; the count is logged as passed.
  for (int i = 0; i < count && i < 8; ++i) {
    const VideoLevel& l = levels[i];
    session_->levels[i] = l;
    char one[128];
    std::snprintf(one, sizeof one, " [%d %d %d %d %d %d %d %d %d %d %d]", l.encodeType, l.width, l.height, l.fps,
                  l.minFps, l.bitrate, l.gop, l.resolutionLevel, l.qualityLevel, l.maxQuality, l.minQuality);
    line += one;
  }
  session_->levelCount = count;
  recsdk::Record(recsdk::Src(this) + line);
}

void SWDataSource::setVideoLevel(int index) {
  // Not checked here; getVideoLevelResult clamps it when reading.
  session_->level = index;
  recsdk::Record(recsdk::Src(this) + "setVideoLevel " + std::to_string(index));
}

void SWDataSource::setBusinessType(int type) {
  recsdk::Record(recsdk::Src(this) + "setBusinessType " + std::to_string(type));
}

void SWDataSource::setBufferSize(int bytes) {
  recsdk::Record(recsdk::Src(this) + "setBufferSize " + std::to_string(bytes));
}

int SWDataSource::start() {
  recsdk::Record(recsdk::Src(this) + "start");
  return 0;
}

void SWDataSource::stop() { recsdk::Record(recsdk::Src(this) + "stop"); }

int SWDataSource::sendKeyEvent(int action, int code) {
  recsdk::Record(recsdk::Src(this) + "key " + std::to_string(action) + " " + std::to_string(code));
  return 0;
}

int SWDataSource::sendTouchEvent(int action, int count, const int* xs, const int* ys, const float*) {
  recsdk::Record(recsdk::Src(this) + recsdk::Touch(action, count, xs, ys));
  return 0;
}

int SWDataSource::copyToRemote(const char* text, int length) {
  recsdk::Record(recsdk::Src(this) + "copy " + std::string(text, size_t(length)));
  return 0;
}

int SWDataSource::getVideoLevelResult(VideoLevel& level) {
  if (session_->levelResultSet) {
    // A non-zero scripted code leaves level untouched.
    if (session_->levelResultCode == 0) level = session_->levelResult;
    return session_->levelResultCode;
  }
  if (session_->levelCount == 0) return -1;
  // E.g. level 5 with 3 levels picks index 2, and level -1 picks 0.
  int index = std::max(0, std::min(session_->level, session_->levelCount - 1));
  level = session_->levels[index];
  return 0;
}

SWPlayer::SWPlayer() = default;
SWPlayer::~SWPlayer() = default;

void SWPlayer::setDataSource(std::shared_ptr<SWDataSource> source) {
  // A null source logs as #0.
  recsdk::Record("player setDataSource #" + std::to_string(source ? source->id() : 0));
  source_ = std::move(source);
}

std::shared_ptr<SWDataSource> SWPlayer::getDataSource() const { return source_; }

void SWPlayer::setDisplay(VideoDisplayWinBase* display) {
  recsdk::Record(std::string("player setDisplay ") + (display ? "view" : "none"));
  {
    std::lock_guard<std::mutex> hold(recsdk::B().lock);
    // Also kept in the log so PlayerDisplay can hand it to tests.
    recsdk::B().playerDisplay = display;
  }
  display_ = display;
}

void SWPlayer::setOnVideoSizeChangedListener(OnVideoSizeChangedListener* listener) {
  recsdk::Record(std::string("player setOnVideoSizeChangedListener ") + (listener ? "set" : "none"));
  sizeListener_ = listener;
}

int SWPlayer::start() {
  recsdk::Record("player start");
  if (display_) {
    // Linking the source into the display's surface lets OnTouchEvent forward touches; without a
    // display nothing is linked.
    std::lock_guard<std::mutex> hold(display_->surface_->lock);
    display_->surface_->source = source_;
  }
  // Fails with -1 when no source was set.
  return source_ ? 0 : -1;
}

void SWPlayer::stop() {
  recsdk::Record("player stop");
  if (display_) {
    std::lock_guard<std::mutex> hold(display_->surface_->lock);
    display_->surface_->source.reset();
  }
}

VideoDisplayWinBase::VideoDisplayWinBase() : surface_(std::make_shared<swplay::DisplaySurface>()) {
  std::lock_guard<std::mutex> hold(recsdk::B().lock);
  // Keyed by address so SurfaceOf can find it from the display alone.
  recsdk::B().displays[this] = surface_;
}

VideoDisplayWinBase::~VideoDisplayWinBase() {
  std::lock_guard<std::mutex> hold(recsdk::B().lock);
  recsdk::B().displays.erase(this);
}

int VideoDisplayWinBase::setDstFormat(int format, int width, int height, int flags) {
  recsdk::Record("display setDstFormat " + std::to_string(format) + " " + std::to_string(width) + " " +
                 std::to_string(height) + " " + std::to_string(flags));
  std::lock_guard<std::mutex> hold(surface_->lock);
  surface_->dstWidth = width;
  surface_->dstHeight = height;
  return 0;
}

bool VideoDisplayWinBase::havePic() const {
  std::lock_guard<std::mutex> hold(surface_->lock);
  return !surface_->frame.empty();
}

// These hold the surface lock across getFrameBuffer and the size getters, which take no lock
// themselves; havePic locks too, so it must not be called while the buffer is locked.
void VideoDisplayWinBase::lockFrameBuffer() { surface_->lock.lock(); }
void VideoDisplayWinBase::unlockFrameBuffer() { surface_->lock.unlock(); }
// Null while no frame has been put or the destination size is zero.
uint8_t* VideoDisplayWinBase::getFrameBuffer() { return surface_->frame.empty() ? nullptr : surface_->frame.data(); }
int VideoDisplayWinBase::getFrameWidth() const { return surface_->frameWidth; }
int VideoDisplayWinBase::getFrameHeight() const { return surface_->frameHeight; }
int VideoDisplayWinBase::getSrcWidth() const { return surface_->srcWidth; }
int VideoDisplayWinBase::getSrcHeight() const { return surface_->srcHeight; }

int VideoDisplayWinBase::OnTouchEvent(int action, int count, const int* xs, const int* ys, const float* pressures) {
  recsdk::Record("display " + recsdk::Touch(action, count, xs, ys));
  std::shared_ptr<SWDataSource> source;
  {
    std::lock_guard<std::mutex> hold(surface_->lock);
    // Copied under the lock and used after it, so the source's own recording runs without holding
    // the surface lock.
    source = surface_->source;
  }
  // A forwarded touch logs two lines, one for the display and one for the source; before player
  // start the result is SW_ERR_NOT_CONNECTED.
  return source ? source->sendTouchEvent(action, count, xs, ys, pressures) : SW_ERR_NOT_CONNECTED;
}

extern "C" void ___sw_log_assert(const char* file, const char* function, int line, const char* expression) {
  // Only function and expression are kept; file and line are dropped.
  recsdk::Record(std::string("assert ") + function + " " + expression);
}

namespace recsdk {

swplay::DisplaySurface& SurfaceOf(const VideoDisplayWinBase& display) {
  std::lock_guard<std::mutex> hold(B().lock);
  // at throws std::out_of_range for a display that is not registered; the reference stays valid
  // while the display that owns the surface exists.
  return *B().displays.at(&display);
}

void SetSourceSize(VideoDisplayWinBase& display, int width, int height) {
  swplay::DisplaySurface& s = SurfaceOf(display);
  std::lock_guard<std::mutex> hold(s.lock);
  s.srcWidth = width;
  s.srcHeight = height;
}

void PutFrame(VideoDisplayWinBase& display, uint32_t bgra) {
  swplay::DisplaySurface& s = SurfaceOf(display);
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.frameWidth = s.dstWidth;
    s.frameHeight = s.dstHeight;
    // E.g. destination 4 × 2 gives 32 bytes, each 4-byte pixel a copy of bgra in host byte order;
    // with no setDstFormat the frame stays empty.
    s.frame.assign(size_t(s.dstWidth) * s.dstHeight * 4, 0);
    for (size_t i = 0; i < s.frame.size(); i += 4) std::memcpy(&s.frame[i], &bgra, 4);
  }
  // Called after the lock is released, since the display may lock the frame buffer while handling
  // it.
  display.OnFrameReady();
}

}  // namespace recsdk
