#include "base/image_header.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace yc {
namespace {

// A JPEG's frame header may follow segments of up to 64 KiB each (EXIF
// data, thumbnails, colour profiles); a file's first megabyte holds it.
constexpr size_t kFileHeadBytes = 1 << 20;

uint32_t BigEndian16(std::string_view s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 8 | uint8_t(s[at + 1]);
}

uint32_t BigEndian32(std::string_view s, size_t at) { return BigEndian16(s, at) << 16 | BigEndian16(s, at + 2); }

uint32_t LittleEndian32(std::string_view s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}

// The signature, then the first chunk, IHDR, with width and height.
std::optional<ImageExtent> PngExtent(std::string_view s) {
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (s.size() < 24 || !s.starts_with(kSignature) || s.substr(12, 4) != "IHDR") return std::nullopt;
  return ImageExtent{BigEndian32(s, 16), BigEndian32(s, 20)};
}

bool IsFrameHeader(uint8_t marker) {
  // SOF0..SOF15 less DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The segments after SOI up to the frame header, which holds height, then
// width; the scan (SOS) or the end of the data before it gives nothing.
std::optional<ImageExtent> JpegExtent(std::string_view s) {
  if (s.size() < 4 || uint8_t(s[0]) != 0xFF || uint8_t(s[1]) != 0xD8) return std::nullopt;
  size_t at = 2;
  while (at + 4 <= s.size()) {
    if (uint8_t(s[at]) != 0xFF) return std::nullopt;
    const uint8_t marker = uint8_t(s[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    const uint32_t length = BigEndian16(s, at + 2);
    if (length < 2) return std::nullopt;
    if (IsFrameHeader(marker)) {
      if (length < 7 || at + 9 > s.size()) return std::nullopt;
      return ImageExtent{BigEndian16(s, at + 7), BigEndian16(s, at + 5)};
    }
    at += 2 + length;
  }
  return std::nullopt;
}

// BITMAPINFOHEADER and later: width and height as signed 32-bit numbers (a
// negative height is a picture stored top-down).
std::optional<ImageExtent> BmpExtent(std::string_view s) {
  if (s.size() < 26 || !s.starts_with("BM") || LittleEndian32(s, 14) < 40) return std::nullopt;
  const int32_t width = int32_t(LittleEndian32(s, 18));
  const int32_t height = int32_t(LittleEndian32(s, 22));
  if (width <= 0 || height == INT32_MIN) return std::nullopt;
  return ImageExtent{uint32_t(width), uint32_t(height < 0 ? -height : height)};
}

}  // namespace

std::optional<ImageExtent> DeclaredImageExtent(std::string_view head) {
  if (auto png = PngExtent(head)) return png;
  if (auto jpeg = JpegExtent(head)) return jpeg;
  return BmpExtent(head);
}

bool IsDecodableImage(std::string_view head) {
  const std::optional<ImageExtent> extent = DeclaredImageExtent(head);
  if (!extent || extent->width == 0 || extent->height == 0) return false;
  return uint64_t(extent->width) * extent->height <= kMaxImagePixels;
}

bool IsDecodableImageFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string head(kFileHeadBytes, '\0');
  size_t got = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fd);
  head.resize(got);
  return IsDecodableImage(head);
}

}  // namespace yc
