// Screen size, capture into image files and image sizes. The file's
// extension picks the type it is saved as.
#include <QImage>
#include <QImageReader>
#include <algorithm>

#include "../files/files_core.h"
#include "image_files.h"
#include "uk_system.h"
#include "x11desk/screen.h"

namespace {

QString QtPath(const std::string& native) { return QString::fromStdString(native); }

// The rectangle as an image of its own size; what lies off the screen is black.
bool CaptureClipped(const CRect& rect, const x11desk::ScreenSize& screen, QImage& image) {
  // Format_RGB32 keeps one 32-bit word per pixel, which is what lets the rows below be copied as
  // uint32_t. A null image, for example after a failed allocation, makes the whole capture fail.
  image = QImage(rect.Width(), rect.Height(), QImage::Format_RGB32);
  if (image.isNull()) return false;
  image.fill(Qt::black);
  // Clips to the screen. For example, rect (1500,900)-(1700,1100) on a 1600 x 1000 screen gives
  // left 1500, right 1600, top 900 and bottom 1000: a 100 x 100 grab, with the rest left black.
  const int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
  const int right = std::min<int>(rect.right, screen.width), bottom = std::min<int>(rect.bottom, screen.height);
  // A rectangle lying wholly off the screen still succeeds, as an all-black image.
  if (right <= left || bottom <= top) return true;
  x11desk::Capture capture;
  if (!x11desk::CaptureScreen(left, top, right - left, bottom - top, capture)) return false;
  for (int row = 0; row < capture.height; ++row) {
    // The image row is the screen row minus rect.top. The column offset left - rect.left is
    // nonzero only when the rectangle starts left of the screen.
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(top - rect.top + row)) + (left - rect.left);
    std::copy_n(capture.pixels.data() + size_t(row) * capture.width, capture.width, line);
  }
  return true;
}

}  // namespace

tagSIZE UK_GetScreenSize() {
  const x11desk::ScreenSize screen = x11desk::PrimaryScreenSize();
  return tagSIZE{screen.width, screen.height};
}

int UK_CaptureScreen(CRect rect, CString path) {
  // Only this inverted-rectangle check runs before the folders are made; the size checks below
  // come after that call.
  if (rect.right < rect.left || rect.bottom < rect.top) return 0;
  std::string native;
  if (!uk::NativePath(path, native)) return 0;
  uk::CreateDirectoryChain(native);
  const x11desk::ScreenSize screen = x11desk::PrimaryScreenSize();
  // Computed in 64 bits so that right - left cannot overflow int when the edges lie far apart.
  const int64_t width = int64_t(rect.right) - rect.left, height = int64_t(rect.bottom) - rect.top;
  // The position may run off the screen as long as the size fits. For example, 200 x 200 at
  // (1500,900) passes on 1600 x 1000, but a width of 1601 does not.
  if (width == 0 || height == 0 || width > screen.width || height > screen.height) return 0;
  QImage image;
  if (!CaptureClipped(rect, screen, image)) return 0;
  return uk::SaveImage(image, native) ? 1 : 0;
}

tagSIZE UK_GetImageSize(CString path) {
  std::string native;
  if (!uk::NativePath(path, native)) return {};
  QImageReader reader(QtPath(native));
  const QSize size = reader.size();
  // A missing or unreadable file gives an invalid size, so the result is a zero tagSIZE.
  if (!size.isValid()) return {};
  return tagSIZE{size.width(), size.height()};
}
