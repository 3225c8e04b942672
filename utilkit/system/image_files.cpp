/*
 * Writes a QImage to a path, with the writer chosen by file suffix. A "gif" suffix in any case
 * goes through giflib after Qt reduces the image to an 8-bit palette, and every other suffix goes
 * to QImage::save.
 */
#include "image_files.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <QFileInfo>
#include <QString>

namespace uk {
namespace {

// One frame with a global palette: Qt reduces the image to at most 256
// colours (exactly when it has no more), giflib compresses it.
bool SaveGif(const QImage& image, const std::string& path) {
  const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
  // An image with no palette entries cannot form a colour map, so it is refused before any file is
  // opened.
  if (indexed.isNull() || indexed.colorCount() == 0) return false;
  // The target is created or truncated before encoding starts, so a later failure can leave a
  // partial file behind.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  int error = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &error);
  if (!gif) {
    // No gif handle owns the descriptor yet, so it is closed here by hand.
    close(fd);
    return false;
  }
  // The map size is rounded up to a power of two: for example, 5 colours give GifBitSize 3, which
  // means 8 entries, and only the first 5 are filled below.
  ColorMapObject* palette = GifMakeMapObject(1 << GifBitSize(indexed.colorCount()), nullptr);
  bool written = palette != nullptr;
  if (written) {
    for (int i = 0; i < indexed.colorCount(); ++i) {
      const QRgb colour = indexed.color(i);
      palette->Colors[i] = GifColorType{GifByteType(qRed(colour)), GifByteType(qGreen(colour)), GifByteType(qBlue(colour))};
    }
    // The screen is written with background index 0 and one non-interlaced frame covering the
    // whole image.
    written = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), palette->BitsPerPixel, 0, palette) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    // Rows are written top to bottom, and the loop stops at the first row that fails.
    for (int row = 0; written && row < indexed.height(); ++row)
      written = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(row)), indexed.width()) == GIF_OK;
    GifFreeMapObject(palette);
  }
  // The handle is closed on every path once it is opened, even after a failed write, and success
  // needs both the writes and the close.
  return EGifCloseFile(gif, &error) == GIF_OK && written;
}

}  // namespace

bool SaveImage(const QImage& image, const std::string& path) {
  const QString file = QString::fromStdString(path);
  // For example, "Photo.GIF" takes the giflib path, while "photo.png" goes to Qt.
  if (QFileInfo(file).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0) return SaveGif(image, path);
  return image.save(file);
}

}  // namespace uk
