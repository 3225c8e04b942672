// The picture made for a tile from each kind of preview file: its size and
// colours through every PNG colour type, interlaced or not, JPEG and BMP, the
// quarter turn of a tile on its side, and the files refused.
#include <gtest/gtest.h>

#include <png.h>
#include <stdio.h>

#include <functional>
#include <string>

#include "png_fixture.h"
#include "preview_samples.h"
#include "temp_dir.h"
#include "workers/preview_picture.h"

namespace {

// A portrait tile. Turned cases use its transpose, 190 x 107.
const QSize kTile(107, 190);

// An Adam7-interlaced PNG of the picture, which Qt does not write.
bool WriteInterlacedPng(const std::string& path, const QImage& picture) {
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  // The lowest compression level keeps writing the 2048 x 2100 case quick.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, png_uint_32(rgba.width()), png_uint_32(rgba.height()), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  // The rows point into rgba's own scan lines, so rgba must outlive png_write_image.
  for (int y = 0; y < rgba.height(); ++y) rows.push_back(const_cast<png_bytep>(rgba.constScanLine(y)));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The result of fclose is returned, so a failed final flush fails the write.
  return fclose(file) == 0;
}

// Each case is written in its format, then made both for an upright tile and for a turned one. The
// tolerance is 12 for the lossy JPEG and 2 otherwise.
TEST(TilePicture, EveryKindOfPreviewFileGivesAPictureOfTheTilesSize) {
  yctest::TempDir temp;
  const struct {
    const char* name;
    QImage screen;
    std::function<bool(const std::string&, const QImage&)> write;
    int tolerance;
  } cases[] = {
      {"rgb.png", TwoHalves(720, 1280), [](auto& p, auto& i) { return i.save(QString::fromStdString(p)); }, 2},
      {"alpha.png", TwoHalves(720, 1280).convertToFormat(QImage::Format_ARGB32),
       [](auto& p, auto& i) { return i.save(QString::fromStdString(p)); }, 2},
      {"grey.png", TwoHalves(720, 1280).convertToFormat(QImage::Format_Grayscale8),
       [](auto& p, auto& i) { return i.save(QString::fromStdString(p)); }, 2},
      {"palette.png", TwoHalves(720, 1280).convertToFormat(QImage::Format_Indexed8),
       [](auto& p, auto& i) { return i.save(QString::fromStdString(p)); }, 2},
      {"deep.png", TwoHalves(720, 1280).convertToFormat(QImage::Format_RGBA64),
       [](auto& p, auto& i) { return i.save(QString::fromStdString(p)); }, 2},
      {"small.png", TwoHalves(36, 64), [](auto& p, auto& i) { return i.save(QString::fromStdString(p)); }, 2},
      {"interlaced.png", TwoHalves(720, 1280), WriteInterlacedPng, 2},
      // Over 4 Mpx: read from its last pass alone.
      {"interlaced_large.png", TwoHalves(2048, 2100), WriteInterlacedPng, 2},
      {"photo.jpg", TwoHalves(2160, 3840), [](auto& p, auto& i) { return i.save(QString::fromStdString(p), "JPEG", 95); },
       12},
      {"screen.bmp", TwoHalves(720, 1280), [](auto& p, auto& i) { return i.save(QString::fromStdString(p), "BMP"); },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = temp.file(c.name);
    ASSERT_TRUE(c.write(path, c.screen));
    // Samples the middle of each half of the source. For 720 x 1280, top is (360, 320) and bottom
    // is (360, 960).
    const QColor top = c.screen.pixelColor(c.screen.width() / 2, c.screen.height() / 4);
    const QColor bottom = c.screen.pixelColor(c.screen.width() / 2, c.screen.height() * 3 / 4);

    const QImage upright = MakeTilePicture(path, kTile, false);
    ASSERT_EQ(upright.size(), kTile);
    // Every source format, grey, palette or 16-bit included, must come out premultiplied ARGB32.
    EXPECT_EQ(upright.format(), QImage::Format_ARGB32_Premultiplied);
    // In a tile 190 high, row 10 lies in the top half and row 180 in the bottom half.
    EXPECT_TRUE(Near(upright.pixelColor(50, 10), top, c.tolerance)) << upright.pixelColor(50, 10).name().toStdString();
    EXPECT_TRUE(Near(upright.pixelColor(50, 180), bottom, c.tolerance));

    // Turned a quarter counter-clockwise: the top of the screen on the left.
    const QImage lying = MakeTilePicture(path, kTile.transposed(), true);
    ASSERT_EQ(lying.size(), kTile.transposed());
    // Turned counter-clockwise, the top of the screen lies at the left, x = 10, and the bottom at
    // the right, x = 180.
    EXPECT_TRUE(Near(lying.pixelColor(10, 50), top, c.tolerance));
    EXPECT_TRUE(Near(lying.pixelColor(180, 50), bottom, c.tolerance));
  }
}

// Each case must give a null image rather than a partial picture.
TEST(TilePicture, FilesThatAreNoPictureThatMayBeDecodedGiveNone) {
  yctest::TempDir temp;
  const std::string good = Encoded(TwoHalves(360, 640));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"over the pixel bound", yctest::BlackPng(6000, 6000)},
      {"noise after a good header", yctest::BlackPng(2000, 2000).substr(0, 33) + std::string(100000, '\x5a')},
      {"cut short", good.substr(0, good.size() / 2)},
      {"text", "<html>not found</html>"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file, so no earlier case's bytes remain.
    yctest::WriteFile(temp.file("preview.png"), c.bytes);
    EXPECT_TRUE(MakeTilePicture(temp.file("preview.png"), kTile, false).isNull());
  }
  EXPECT_TRUE(MakeTilePicture(temp.file("missing.png"), kTile, false).isNull());
  yctest::WriteFile(temp.file("preview.png"), good);
  // An empty size gives a null image even for a good file.
  EXPECT_TRUE(MakeTilePicture(temp.file("preview.png"), QSize(), false).isNull());
}

}  // namespace
