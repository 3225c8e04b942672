// The viewer's hand-over object (ViewerArgs) as the viewer reads it: the
// line it takes from a pipe, whether it plays it, the values of the phone it
// plays and of each phone in step, and the stream's play information, which
// comes in the same JSON form.
#include <unistd.h>

#include <cstring>
#include <string>

#include "fuzz_targets.h"
#include "json_fields.h"
#include "play_info.h"
#include "viewer_args.h"

namespace {

void ReadPhone(const Json::Value& phone) {
  for (const char* key : {"auth", "client", "controlIp", "padCode", "sessionId", "token"}) skylet::TextOf(phone, key);
  skylet::IntegerOf(phone, "userId");
  const uint16_t port = skylet::LoginPortOf(phone);
  (void)port;
}

}  // namespace

namespace ycfuzz {

int FuzzViewerArgs(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Json::Value args = skylet::ParseJsonObject(text);
  Require(args.isNull() || args.isObject(), "the arguments are an object or nothing");
  ReadPhone(args);
  const Json::Value sync = skylet::SyncListOf(args);
  Require(sync.isArray(), "the phones in step are a list");
  for (const Json::Value& phone : sync) ReadPhone(phone);
  skylet::DelayDisplayFor(text);

  // Played only with the main phone's connection.
  if (!skylet::HandOverRefusal(skylet::HandOver{text}))
    Require(!skylet::TextOf(args, "padCode").empty() && skylet::LoginPortOf(args) != 0, "a played hand-over connects");

  // On a pipe: the first line, or a cut text when there is none. What a
  // pipe holds at once, written before it is read.
  int fds[2];
  if (size <= 65536 && pipe(fds) == 0) {
    const bool written = write(fds[1], data, size) == ssize_t(size);
    close(fds[1]);
    if (written) {
      const skylet::HandOver handOver = skylet::ReadHandOver(fds[0]);
      const void* lineEnd = size ? std::memchr(data, '\n', size) : nullptr;
      Require(handOver.text == (lineEnd ? text.substr(0, text.find('\n')) : text), "the hand-over is the first line");
      Require(handOver.inputIsLifeline == (lineEnd != nullptr), "only a whole line keeps the input as the lifeline");
      Require((handOver.ending == skylet::HandOver::Ending::kCut) == (lineEnd == nullptr), "a line without its end is cut");
    }
    close(fds[0]);
  }
  return 0;
}

}  // namespace ycfuzz
