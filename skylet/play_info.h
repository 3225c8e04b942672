// How the stream's play information (JSON with "delayTime" in ms) shows in
// the title row.
#pragma once

#include <optional>
#include <string>

namespace skylet {

struct DelayDisplay {
  std::string text;    // " %3dms"
  std::string colour;  // theme colour name of the text
  std::string image;   // network image beside it
};

// Up to 50 ms is fast (green); a missing or non-numeric "delayTime" counts
// as 0. Nothing when the text is not a JSON object.
std::optional<DelayDisplay> DelayDisplayFor(const std::string& playInfo);

}  // namespace skylet
