// The viewer's hand-over object (ViewerArgs) as the viewer reads it: the
// values of the phone it plays and of each phone in step, and the stream's
// play information, which comes in the same JSON form.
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
  return 0;
}

}  // namespace ycfuzz
