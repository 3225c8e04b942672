/*
 * Checks that DelayDisplayFor turns a JSON play-info object into the delay label's text, colour
 * and image, and yields nothing for text that is not an object.
 */
#include "play_info.h"

#include <gtest/gtest.h>

namespace {

// At most 50 ms shows green with the first image, 51 and above red with the second; a missing or
// non-numeric delayTime counts as 0 ms.
TEST(PlayInfo, DelayShowsFastUpToFiftyMilliseconds) {
  struct Case {
    const char* json;
    const char* text;
    const char* colour;
    const char* image;
  } cases[] = {
      {R"({"delayTime":7})", "   7ms", "green", "1-wifi快.png"},
      {R"({"delayTime":50})", "  50ms", "green", "1-wifi快.png"},
      {R"({"delayTime":51})", "  51ms", "red", "1-wifi慢.png"},
      {R"({"delayTime":1234})", " 1234ms", "red", "1-wifi慢.png"},
      {R"({"fps":20})", "   0ms", "green", "1-wifi快.png"},
      {R"({"delayTime":"80"})", "   0ms", "green", "1-wifi快.png"},
  };
  for (const auto& c : cases) {
    auto shown = skylet::DelayDisplayFor(c.json);
    ASSERT_TRUE(shown) << c.json;
    EXPECT_EQ(shown->text, c.text);
    EXPECT_EQ(shown->colour, c.colour);
    EXPECT_EQ(shown->image, c.image);
  }
}

TEST(PlayInfo, TextThatIsNotAnObjectChangesNothing) {
  EXPECT_FALSE(skylet::DelayDisplayFor("delay 20"));
  EXPECT_FALSE(skylet::DelayDisplayFor("[20]"));
  EXPECT_FALSE(skylet::DelayDisplayFor(""));
}

}  // namespace
