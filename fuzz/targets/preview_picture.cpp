// Phone previews as the preview worker makes them ready for a tile: any file
// the service sends gives a picture of exactly the tile's size, upright or
// turned, or none, and nothing else happens.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz_targets.h"
#include "workers/preview_picture.h"

namespace {

const std::string& PreviewFile() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("yc-fuzz-preview-" + std::to_string(getpid()) + ".png")).string();
  return path;
}

}  // namespace

namespace ycfuzz {

int FuzzPreviewPicture(const uint8_t* data, size_t size) {
  const std::string& file = PreviewFile();
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (const bool turned : {false, true}) {
    const QSize tile = turned ? QSize(95, 53) : QSize(53, 95);
    const QImage picture = MakeTilePicture(file, tile, turned);
    Require(picture.isNull() || picture.size() == tile, "a picture has exactly the tile's size");
  }
  std::remove(file.c_str());
  return 0;
}

}  // namespace ycfuzz
