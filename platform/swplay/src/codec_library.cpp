// The loader thread opens the libraries; the stand-ins below run on
// whichever thread calls them and wait for it.
#include "codec_library.h"

#include <dlfcn.h>
#include <cstdlib>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "base/failure_log.h"

namespace swplay {
namespace {

// Two levels so that the version macro is expanded to its number before # turns it into a string;
// a single level would give the macro's name instead.
#define SWPLAY_STR2(x) #x
#define SWPLAY_STR(x) SWPLAY_STR2(x)
// The sonames of the versions the SDK was built against.
constexpr const char* kAvUtil = "libavutil.so." SWPLAY_STR(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* kAvCodec = "libavcodec.so." SWPLAY_STR(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* kSwScale = "libswscale.so." SWPLAY_STR(LIBSWSCALE_VERSION_MAJOR);

struct Functions {
  decltype(&::av_log_set_level) av_log_set_level = nullptr;
  decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
  decltype(&::av_frame_free) av_frame_free = nullptr;
  decltype(&::av_frame_unref) av_frame_unref = nullptr;
  decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
  decltype(&::av_packet_free) av_packet_free = nullptr;
  decltype(&::av_new_packet) av_new_packet = nullptr;
  decltype(&::av_packet_unref) av_packet_unref = nullptr;
  decltype(&::avcodec_find_decoder) avcodec_find_decoder = nullptr;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
  decltype(&::avcodec_open2) avcodec_open2 = nullptr;
  decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
  decltype(&::avcodec_send_packet) avcodec_send_packet = nullptr;
  decltype(&::avcodec_receive_frame) avcodec_receive_frame = nullptr;
  decltype(&::sws_getCachedContext) sws_getCachedContext = nullptr;
  decltype(&::sws_scale) sws_scale = nullptr;
  decltype(&::sws_freeContext) sws_freeContext = nullptr;
};

// NotStarted until BeginLoadingCodecs claims the load, Loading while it runs, then Loaded or
// Failed for good: a failed load is never tried again.
enum class State { NotStarted, Loading, Loaded, Failed };

// Never destroyed: a thread still decoding at exit finds it intact.
struct Loader {
  std::mutex mutex;
  std::condition_variable done;
  State state = State::NotStarted;
  // Mirrors state == Loaded so F() and CodecsLoaded() can skip the mutex; LoadNow sets it only
  // after copying f under the mutex, so a reader that sees true sees the whole table.
  std::atomic<bool> loaded{false};
  // Kept until libavutil is loaded, then applied by LoadNow; SetCodecLogLevel may change it before
  // then.
  int logLevel = AV_LOG_ERROR;
  Functions f;
};

Loader& L() {
  // Built on first use, thread-safely like any function-local static, and never deleted.
  static Loader* loader = new Loader;
  return *loader;
}

template <typename T>
bool Resolve(void* library, const char* name, T& slot) {
  // A library that did not open leaves its slots null instead of passing a null handle to dlsym,
  // so its functions count as missing.
  slot = library ? reinterpret_cast<T>(dlsym(library, name)) : nullptr;
  return slot != nullptr;
}

bool Load(Functions& f) {
  // The handles stay open for the life of the process.
  void* util = dlopen(kAvUtil, RTLD_LAZY | RTLD_LOCAL);
  void* codec = dlopen(kAvCodec, RTLD_LAZY | RTLD_LOCAL);
  void* scale = dlopen(kSwScale, RTLD_LAZY | RTLD_LOCAL);
  // &= rather than an early return: every slot is still tried after one fails, though ok stays
  // false and LoadNow then discards the whole table.
  bool ok = Resolve(util, "av_log_set_level", f.av_log_set_level);
  ok &= Resolve(util, "av_frame_alloc", f.av_frame_alloc);
  ok &= Resolve(util, "av_frame_free", f.av_frame_free);
  ok &= Resolve(util, "av_frame_unref", f.av_frame_unref);
  ok &= Resolve(codec, "av_packet_alloc", f.av_packet_alloc);
  ok &= Resolve(codec, "av_packet_free", f.av_packet_free);
  ok &= Resolve(codec, "av_new_packet", f.av_new_packet);
  ok &= Resolve(codec, "av_packet_unref", f.av_packet_unref);
  ok &= Resolve(codec, "avcodec_find_decoder", f.avcodec_find_decoder);
  ok &= Resolve(codec, "avcodec_alloc_context3", f.avcodec_alloc_context3);
  ok &= Resolve(codec, "avcodec_open2", f.avcodec_open2);
  ok &= Resolve(codec, "avcodec_free_context", f.avcodec_free_context);
  ok &= Resolve(codec, "avcodec_send_packet", f.avcodec_send_packet);
  ok &= Resolve(codec, "avcodec_receive_frame", f.avcodec_receive_frame);
  ok &= Resolve(scale, "sws_getCachedContext", f.sws_getCachedContext);
  ok &= Resolve(scale, "sws_scale", f.sws_scale);
  ok &= Resolve(scale, "sws_freeContext", f.sws_freeContext);
  return ok;
}

void LoadNow() {
  Functions f;
  // The table is filled in a local and copied under the mutex below, so no thread reading l.f sees
  // it half filled.
  const bool ok = Load(f);
  if (!ok) {
    // When dlerror has nothing to report, the message falls back to the generic text.
    const char* why = dlerror();
    yc::LogFailure("swplay: the codec libraries (%s, %s, %s) cannot be loaded: %s", kAvUtil, kAvCodec, kSwScale,
                   why ? why : "a function is missing");
  }
  Loader& l = L();
  std::lock_guard<std::mutex> lock(l.mutex);
  if (ok) {
    l.f = f;
    l.f.av_log_set_level(l.logLevel);
  }
  // State and notification change under the mutex, so a CodecsLoaded() that has just checked the
  // state cannot miss the wake-up; Failed wakes waiters as Loaded does, so none waits forever.
  l.state = ok ? State::Loaded : State::Failed;
  l.loaded = ok;
  l.done.notify_all();
}

const Functions& F() {
  Loader& l = L();
  if (!l.loaded) CodecsLoaded();
  return l.f;
}

}  // namespace

void BeginLoadingCodecs() {
  Loader& l = L();
  {
    std::lock_guard<std::mutex> lock(l.mutex);
    // Only the first caller gets past this; later ones, including any after a failure, return
    // without starting a second load.
    if (l.state != State::NotStarted) return;
    l.state = State::Loading;
  }
  // The thread is detached: nothing joins it and it touches only the never-destroyed Loader. If no
  // thread can be created, the load runs on this thread, so this call then waits for it.
  try {
    std::thread(LoadNow).detach();
  } catch (const std::system_error&) {
    LoadNow();
  }
}

bool CodecsLoaded() {
  Loader& l = L();
  if (l.loaded) return true;
  BeginLoadingCodecs();
  std::unique_lock<std::mutex> lock(l.mutex);
  // The predicate form returns at once for a load that has already ended and ignores spurious
  // wake-ups.
  l.done.wait(lock, [&] { return l.state == State::Loaded || l.state == State::Failed; });
  return l.state == State::Loaded;
}

bool CodecsFailed() {
  Loader& l = L();
  std::lock_guard<std::mutex> lock(l.mutex);
  return l.state == State::Failed;
}

void SetCodecLogLevel(int level) {
  Loader& l = L();
  std::lock_guard<std::mutex> lock(l.mutex);
  // Stored and applied under the same mutex LoadNow takes, so the level is either applied here or
  // picked up there, never lost.
  l.logLevel = level;
  if (l.loaded) l.f.av_log_set_level(level);
}

}  // namespace swplay

// The functions the SDK calls, by their own names; hidden, so only the SDK's
// calls reach them. Without the libraries the constructors give null and
// the rest fail or do nothing, which the callers already handle. Freeing
// nothing never waits for the load.
using swplay::F;

extern "C" {

AVFrame* av_frame_alloc() { return F().av_frame_alloc ? F().av_frame_alloc() : nullptr; }
void av_frame_free(AVFrame** frame) {
  if (frame && *frame && F().av_frame_free) F().av_frame_free(frame);
}
void av_frame_unref(AVFrame* frame) {
  if (frame && F().av_frame_unref) F().av_frame_unref(frame);
}
AVPacket* av_packet_alloc() { return F().av_packet_alloc ? F().av_packet_alloc() : nullptr; }
void av_packet_free(AVPacket** packet) {
  if (packet && *packet && F().av_packet_free) F().av_packet_free(packet);
}
int av_new_packet(AVPacket* packet, int size) { return F().av_new_packet ? F().av_new_packet(packet, size) : -1; }
void av_packet_unref(AVPacket* packet) {
  if (packet && F().av_packet_unref) F().av_packet_unref(packet);
}
const AVCodec* avcodec_find_decoder(enum AVCodecID id) {
  return F().avcodec_find_decoder ? F().avcodec_find_decoder(id) : nullptr;
}
AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) {
  return F().avcodec_alloc_context3 ? F().avcodec_alloc_context3(codec) : nullptr;
}
int avcodec_open2(AVCodecContext* context, const AVCodec* codec, AVDictionary** options) {
  return F().avcodec_open2 ? F().avcodec_open2(context, codec, options) : -1;
}
void avcodec_free_context(AVCodecContext** context) {
  if (context && *context && F().avcodec_free_context) F().avcodec_free_context(context);
}
int avcodec_send_packet(AVCodecContext* context, const AVPacket* packet) {
  return F().avcodec_send_packet ? F().avcodec_send_packet(context, packet) : -1;
}
int avcodec_receive_frame(AVCodecContext* context, AVFrame* frame) {
  return F().avcodec_receive_frame ? F().avcodec_receive_frame(context, frame) : -1;
}
SwsContext* sws_getCachedContext(SwsContext* context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW,
                                 int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter,
                                 SwsFilter* dstFilter, const double* param) {
  return F().sws_getCachedContext ? F().sws_getCachedContext(context, srcW, srcH, srcFormat, dstW, dstH, dstFormat,
                                                             flags, srcFilter, dstFilter, param)
                                  : nullptr;
}
int sws_scale(SwsContext* context, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY,
              int srcSliceH, uint8_t* const dst[], const int dstStride[]) {
  return F().sws_scale ? F().sws_scale(context, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride) : -1;
}
void sws_freeContext(SwsContext* context) {
  if (context && F().sws_freeContext) F().sws_freeContext(context);
}

}  // extern "C"
