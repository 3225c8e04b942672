// Painting: state images cut by source and stretched by corner, text.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include "offscreen_app.h"
#include "uicore/dispatch.h"
#include "uicore/fonts.h"
#include "uicore/paint.h"
#include "uicore/skin_files.h"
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

}  // namespace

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
