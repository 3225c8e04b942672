// libswscale writes whole blocks of pixels: a picture whose width is off its
// block grid, shown at its own size or scaled, must still fit the player's
// buffers. The
// program's heap (guarded_heap.cpp) stops at the first byte written past a
// large block.
#include <string>

#include "sdk_fixture.h"

namespace swtest {
namespace {

using FrameBufferTest = SdkTest;

TEST_F(FrameBufferTest, PicturesOfAnyWidthFitTheFrameBuffer) {
  const VideoLevel levels[] = {SmallLevel(540, 960), SmallLevel(90, 160), SmallLevel(200, 356),
                               SmallLevel(318, 566)};
  Recorder events;
  RecordingDisplay display;
  std::shared_ptr<SWDataSource> source = Source(&events);
  source->setVideoLevels(levels, 4);
  source->setVideoLevel(0);
  SWPlayer player;
  player.setDataSource(source);
  player.setDisplay(&display);
  ASSERT_EQ(player.start(), 0);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(std::to_string(levels[i].width) + "x" + std::to_string(levels[i].height));
    if (i > 0) source->setVideoLevel(i);
    ASSERT_TRUE(display.WaitForFrame(levels[i].width, levels[i].height, 15s));
    // And scaled to a display size off the grid as well.
    const int width = levels[i].width * 2 / 3 + 1, height = levels[i].height * 2 / 3 + 1;
    display.setDstFormat(-1, width, height, 0);
    ASSERT_TRUE(display.WaitForFrame(width, height));
    display.lockFrameBuffer();
    const uint8_t* last = display.getFrameBuffer() + (size_t(width) * height - 1) * 4;
    EXPECT_EQ(last[3], 255);
    display.unlockFrameBuffer();
    display.setDstFormat(-1, 0, 0, 0);
  }
  player.stop();
}

}  // namespace
}  // namespace swtest
