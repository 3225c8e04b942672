// The size a picture declares in its header, read before any of it is
// decoded. A few hundred kilobytes of PNG can declare 20000 x 20000 pixels,
// gigabytes once decoded: every picture that comes from outside (a phone's
// preview, a QR code, a file given to the image library) is checked here
// first, and refused when its header cannot be read or declares too much.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yc {

struct ImageExtent {
  uint32_t width = 0;
  uint32_t height = 0;
};

// Most pixels a picture may declare: an 8K screen (7680 x 4320) fits, a
// phone's screen many times over; 128 MB at 4 bytes a pixel.
inline constexpr uint64_t kMaxImagePixels = uint64_t(1) << 25;

// The width and height declared by a PNG, JPEG or BMP header at the start of
// `head`; nullopt for another format or a header cut short.
std::optional<ImageExtent> DeclaredImageExtent(std::string_view head);

// True when `head` starts a PNG, JPEG or BMP picture of 1..kMaxImagePixels
// pixels.
bool IsDecodableImage(std::string_view head);

// IsDecodableImage for the start of the file at `path` (false when it cannot
// be read).
bool IsDecodableImageFile(const std::string& path);

}  // namespace yc
