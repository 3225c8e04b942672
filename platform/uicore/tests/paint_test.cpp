// Painting: state images cut by source and stretched by corner, text.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include "offscreen_app.h"
#include "uicore/dispatch.h"
#include "uicore/fonts.h"
#include "uicore/paint.h"
#include "uicore/skin_files.h"
#include "uicore/window_shadow.h"
#include "zip_fixture.h"

using namespace uicore;

namespace {

// 4 x 4 image: a red 1-pixel frame around a blue middle, with a green right
// half of width 4 beside it (an image of two states, 8 x 4).
std::string TwoStatePng() {
  QImage img(8, 4, QImage::Format_ARGB32);
  img.fill(Qt::green);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      img.setPixelColor(x, y, (x == 0 || y == 0 || x == 3 || y == 3) ? Qt::red : Qt::blue);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

class PaintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { uitest::StartOffscreenApp(); }
  void SetUp() override {
    static const std::string zip = uitest::MakeZip({{"img.png", TwoStatePng()}});
    ASSERT_TRUE(files.SetZip(zip.data(), zip.size()));
    canvas = QImage(40, 20, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
  }
  SkinFiles files;
  ImageCache cache{&files};
  QImage canvas;
};

TEST_F(PaintTest, NineGridKeepsCornersAndStretchesTheMiddle) {
  {
    QPainter p(&canvas);
    EXPECT_TRUE(DrawImage(p, QRect(0, 0, 40, 20), ParseImageDesc("file='img.png' source='0,0,4,4' corner='1,1,1,1'"), cache));
  }
  EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(canvas.pixelColor(39, 19), QColor(Qt::red));
  EXPECT_EQ(canvas.pixelColor(20, 0), QColor(Qt::red));  // top edge stays one pixel
  EXPECT_EQ(canvas.pixelColor(20, 1), QColor(Qt::blue));
  EXPECT_EQ(canvas.pixelColor(38, 10), QColor(Qt::blue));
}

TEST_F(PaintTest, SourceCutsOneStateAndMissingImagesDrawNothing) {
  {
    QPainter p(&canvas);
    EXPECT_TRUE(DrawImage(p, QRect(0, 0, 10, 10), ParseImageDesc("file='img.png' source='4,0,8,4'"), cache));
    EXPECT_FALSE(DrawImage(p, QRect(20, 0, 10, 10), ParseImageDesc("file='nothere.png'"), cache));
    EXPECT_TRUE(DrawImage(p, QRect(20, 0, 20, 20), ParseImageDesc("file='img.png' source='4,0,8,4' dest='0,0,4,4'"), cache));
  }
  EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::green));
  EXPECT_EQ(canvas.pixelColor(21, 1), QColor(Qt::green));
  EXPECT_EQ(canvas.pixelColor(30, 10), QColor(Qt::white));
}

TEST_F(PaintTest, EllipsisKeepsLongTextInsideItsRectangle) {
  QFont font = MakeFont(DefaultFontSpec());
  TextStyle style;
  style.ellipsis = true;
  {
    QPainter p(&canvas);
    DrawText(p, QRect(0, 0, 30, 20), QString::fromUtf8("很长很长很长很长的文字"), font, Qt::black, style);
  }
  for (int y = 0; y < 20; ++y)
    for (int x = 30; x < 40; ++x) ASSERT_EQ(canvas.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
  bool inked = false;
  for (int y = 0; y < 20 && !inked; ++y)
    for (int x = 0; x < 30 && !inked; ++x) inked = canvas.pixelColor(x, y) != QColor(Qt::white);
  EXPECT_TRUE(inked);
}

// The drop shadow of a window at 10,10 100 x 50, 3 pixels at 1,1, over white:
// darkest right beside the moved window, fading outwards, lighter on the
// sides it moves away from, and never over the window itself.
TEST(WindowShadow, FadesOutwardsFromTheMovedWindowAndLeavesTheWindowAlone) {
  const ShadowLook look{3, QPoint(1, 1), QColor(0x33, 0x33, 0x33)};
  const QRect host(10, 10, 100, 50);
  const QRect area = ShadowRect(host, look);
  EXPECT_EQ(area, QRect(8, 8, 106, 56));
  QImage white(area.size(), QImage::Format_ARGB32_Premultiplied);
  white.fill(Qt::white);
  white.setPixelColor(host.center() - area.topLeft(), Qt::red);
  const QImage shadow = PaintShadow(host, look, white);
  ASSERT_EQ(shadow.size(), area.size());
  auto grey = [&](int x, int y) { return qRed(shadow.pixel(x - area.left(), y - area.top())); };
  const int y = host.center().y();
  // Right of the window: one pixel on the moved window, then three fading.
  EXPECT_LT(grey(110, y), grey(111, y));
  EXPECT_LT(grey(111, y), grey(112, y));
  EXPECT_LT(grey(112, y), grey(113, y));
  EXPECT_LT(grey(113, y), 255);
  EXPECT_EQ(grey(113, y), grey(host.center().x(), 63));  // the same below
  // Left of it, the shadow starts two pixels out.
  EXPECT_EQ(grey(9, y), grey(112, y));
  EXPECT_EQ(grey(8, y), grey(113, y));
  EXPECT_EQ(shadow.pixelColor(host.center() - area.topLeft()), QColor(Qt::red));
  for (int d = 0; d <= look.size; ++d) EXPECT_GT(ShadowAlpha(d, look), ShadowAlpha(d + 1, look)) << d;
  EXPECT_EQ(ShadowAlpha(look.size + 1, look), 0);
  // Without anything below, what is not shadow is transparent.
  EXPECT_EQ(qAlpha(PaintShadow(host, look, QImage()).pixel(50, 30)), 0);
}

}  // namespace
