// The size a picture declares, read from its header alone, and the bound
// beyond which it is not decoded.
#include "base/image_header.h"

#include <gtest/gtest.h>

#include <string>

#include "png_fixture.h"
#include "temp_dir.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

// SOI, an APP0 segment, fill bytes, then a frame header of `sof` kind.
std::string JpegHead(int sof, int width, int height) {
  return Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}) + std::string(14, 'J') +
         Bytes({0xFF, 0xFF, 0xFF, sof, 0x00, 0x11, 0x08, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 0x03});
}

std::string BmpHead(int width, int height) {
  std::string s = "BM" + std::string(12, '\0');
  auto put = [&s](uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
  };
  put(40);
  put(uint32_t(width));
  put(uint32_t(height));
  return s;
}

TEST(ImageHeader, DeclaredSizesAndTheBound) {
  const std::string bomb = yctest::BlackPng(20000, 20000);
  EXPECT_LT(bomb.size(), 200u * 1024);
  const struct {
    std::string head;
    bool known;
    uint32_t width, height;
    bool decodable;
  } cases[] = {
      {bomb, true, 20000, 20000, false},
      {bomb.substr(0, 24), true, 20000, 20000, false},  // the header alone says it
      {yctest::BlackPng(1080, 2400), true, 1080, 2400, true},
      {yctest::BlackPng(8192, 4096), true, 8192, 4096, true},  // exactly the bound
      {yctest::BlackPng(8192, 4097), true, 8192, 4097, false},
      {yctest::BlackPng(0, 10).substr(0, 24), true, 0, 10, false},
      {bomb.substr(0, 20), false, 0, 0, false},  // cut inside IHDR
      {JpegHead(0xC0, 1080, 2400), true, 1080, 2400, true},
      {JpegHead(0xC2, 20000, 20000), true, 20000, 20000, false},  // progressive
      {JpegHead(0xC0, 640, 0), true, 640, 0, false},              // height given later: not read
      {JpegHead(0xC4, 640, 480), false, 0, 0, false},             // a table, not a frame: then cut short
      {Bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08}) + JpegHead(0xC0, 10, 10), false, 0, 0, false},  // scan first
      {BmpHead(100, -50), true, 100, 50, true},
      {BmpHead(30000, 30000), true, 30000, 30000, false},
      {BmpHead(-1, 10), false, 0, 0, false},
      {"GIF89a\x10\x00\x10\x00", false, 0, 0, false},
      {"", false, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.head.substr(0, 24)));
    const std::optional<yc::ImageExtent> extent = yc::DeclaredImageExtent(c.head);
    ASSERT_EQ(extent.has_value(), c.known);
    if (extent) {
      EXPECT_EQ(extent->width, c.width);
      EXPECT_EQ(extent->height, c.height);
    }
    EXPECT_EQ(yc::IsDecodableImage(c.head), c.decodable);
  }
}

TEST(ImageHeader, FilesAreCheckedByTheirFirstBytes) {
  yctest::TempDir dir;
  yctest::WriteFile(dir.file("bomb.png"), yctest::BlackPng(20000, 20000));
  yctest::WriteFile(dir.file("phone.png"), yctest::BlackPng(720, 1280));
  // A JPEG whose frame header follows 200 KB of other segments.
  std::string padded = Bytes({0xFF, 0xD8});
  for (int i = 0; i < 4; ++i) padded += Bytes({0xFF, 0xE1, 0xFF, 0xFF}) + std::string(0xFFFD, 'x');
  padded += JpegHead(0xC0, 640, 480).substr(2);
  yctest::WriteFile(dir.file("exif.jpg"), padded);

  EXPECT_FALSE(yc::IsDecodableImageFile(dir.file("bomb.png")));
  EXPECT_TRUE(yc::IsDecodableImageFile(dir.file("phone.png")));
  EXPECT_TRUE(yc::IsDecodableImageFile(dir.file("exif.jpg")));
  EXPECT_FALSE(yc::IsDecodableImageFile(dir.file("missing.png")));
}

}  // namespace
