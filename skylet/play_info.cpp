/*
 * Builds the title row's delay text, colour and network image from the play information JSON. A
 * delay below 51 ms is green, and any other delay is red.
 */
#include "play_info.h"

#include <cstdio>

#include "json_fields.h"

namespace skylet {

std::optional<DelayDisplay> DelayDisplayFor(const std::string& playInfo) {
  Json::Value info = ParseJsonObject(playInfo);
  if (!info.isObject()) return std::nullopt;
  int64_t delay = IntegerOf(info, "delayTime");
  char text[32];
  // The width of 3 pads short delays. For example, 7 gives "   7ms" and 1234 gives " 1234ms".
  std::snprintf(text, sizeof text, " %3lldms", static_cast<long long>(delay));
  if (delay < 51) return DelayDisplay{text, "green", "1-wifi快.png"};
  return DelayDisplay{text, "red", "1-wifi慢.png"};
}

}  // namespace skylet
