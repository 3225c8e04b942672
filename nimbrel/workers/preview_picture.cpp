#include "preview_picture.h"

#include <png.h>
#include <stdio.h>

#include <QImageReader>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <fstream>
#include <optional>
#include <vector>

#include "base/image_header.h"

namespace {

// An interlaced PNG of up to this many pixels is decoded whole (16 MB at
// most); a larger one from its last pass alone, which holds every other row.
constexpr uint64_t kWholeInterlacedPixels = uint64_t(4) << 20;
constexpr int kLastPass = 6;

// Averages rows of RGBA pixels into a picture no larger than their own as
// they arrive: each source pixel adds to the target pixel whose box holds it.
class BoxScaler {
 public:
  BoxScaler(uint32_t sourceWidth, uint32_t sourceHeight, QSize target)
      : sourceHeight_(sourceHeight),
        picture_(target, QImage::Format_RGBA8888),
        columnOf_(sourceWidth),
        columnsIn_(size_t(std::max(0, target.width())), 0),
        sums_(size_t(std::max(0, target.width())) * 4, 0) {
    for (uint32_t x = 0; x < sourceWidth; ++x) {
      columnOf_[x] = uint32_t(uint64_t(x) * uint64_t(target.width()) / sourceWidth);
      ++columnsIn_[columnOf_[x]];
    }
  }

  bool ok() const { return !picture_.isNull(); }

  void AddRow(const uint8_t* rgba) {
    const int row = int(uint64_t(rowsSeen_) * uint64_t(picture_.height()) / sourceHeight_);
    if (row != row_) Flush();
    row_ = row;
    for (uint32_t column : columnOf_) {
      uint64_t* sum = &sums_[size_t(column) * 4];
      sum[0] += rgba[0];
      sum[1] += rgba[1];
      sum[2] += rgba[2];
      sum[3] += rgba[3];
      rgba += 4;
    }
    ++rowsInBox_;
    ++rowsSeen_;
  }

  // The picture once every source row was added; null before.
  QImage Take() {
    if (rowsSeen_ != sourceHeight_) return QImage();
    Flush();
    return std::move(picture_);
  }

 private:
  void Flush() {
    if (rowsInBox_ == 0) return;
    uint8_t* out = picture_.scanLine(row_);
    for (size_t x = 0; x < columnsIn_.size(); ++x) {
      const uint64_t count = uint64_t(columnsIn_[x]) * rowsInBox_;
      for (size_t c = 0; c < 4; ++c) {
        uint64_t& sum = sums_[x * 4 + c];
        out[x * 4 + c] = uint8_t((sum + count / 2) / count);
        sum = 0;
      }
    }
    rowsInBox_ = 0;
  }

  uint32_t sourceHeight_;
  QImage picture_;
  std::vector<uint32_t> columnOf_;   // source column -> target column
  std::vector<uint32_t> columnsIn_;  // source columns in each target column
  std::vector<uint64_t> sums_;       // RGBA sums of the target row being filled
  uint32_t rowsSeen_ = 0;
  uint32_t rowsInBox_ = 0;
  int row_ = 0;
};

// At most twice the target each way: the last, smooth step then weighs a
// few averaged pixels for each pixel it makes.
QSize BoxSize(uint32_t width, uint32_t height, QSize target) {
  return QSize(int(std::min<uint64_t>(width, uint64_t(target.width()) * 2)),
               int(std::min<uint64_t>(height, uint64_t(target.height()) * 2)));
}

struct PngDecode {
  ~PngDecode() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) fclose(file);
  }
  FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<uint8_t> row;
  std::optional<BoxScaler> scaler;
  bool wantsWholeDecode = false;
};

[[noreturn]] void PngFailed(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void PngWarning(png_structp, png_const_charp) {}

// Every libpng call, which leaves by longjmp on a fault: nothing with a
// destructor lives in this frame. False when the picture cannot be read
// here (wantsWholeDecode: a small interlaced one).
bool ReadPngRows(PngDecode& d, QSize target) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_init_io(d.png, d.file);
  png_read_info(d.png, d.info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0, interlace = 0;
  png_get_IHDR(d.png, d.info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
  const uint64_t pixels = uint64_t(width) * height;
  if (pixels == 0 || pixels > yc::kMaxImagePixels) return false;
  const bool interlaced = interlace != PNG_INTERLACE_NONE;
  if (interlaced && pixels <= kWholeInterlacedPixels) {
    d.wantsWholeDecode = true;
    return false;
  }
  png_set_expand(d.png);
  png_set_strip_16(d.png);
  png_set_gray_to_rgb(d.png);
  png_set_add_alpha(d.png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(d.png, d.info);
  d.row.resize(png_get_rowbytes(d.png, d.info));
  // Without interlace handling libpng gives each pass as a picture of its
  // own, empty passes left out; the last is every odd row, whole.
  const uint32_t rows = interlaced ? PNG_PASS_ROWS(height, kLastPass) : height;
  if (rows == 0 || d.row.size() < size_t(width) * 4) return false;
  d.scaler.emplace(width, rows, BoxSize(width, rows, target));
  if (!d.scaler->ok()) return false;
  if (interlaced) {
    for (int pass = 0; pass < kLastPass; ++pass) {
      if (PNG_PASS_COLS(width, pass) == 0) continue;
      for (uint32_t y = 0; y < PNG_PASS_ROWS(height, pass); ++y) png_read_row(d.png, d.row.data(), nullptr);
    }
  }
  for (uint32_t y = 0; y < rows; ++y) {
    png_read_row(d.png, d.row.data(), nullptr);
    d.scaler->AddRow(d.row.data());
  }
  return true;
}

QImage ReadWithQt(const std::string& path, QSize upright) {
  QImageReader reader(QString::fromStdString(path));
  reader.setAutoTransform(false);
  // A JPEG is decoded at a reduced scale (libjpeg's), the rest whole.
  reader.setScaledSize(upright);
  return reader.read();
}

QImage ReadPng(const std::string& path, QSize upright) {
  PngDecode d;
  d.file = fopen(path.c_str(), "rbe");
  if (!d.file) return QImage();
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarning);
  if (!d.png) return QImage();
  d.info = png_create_info_struct(d.png);
  if (!d.info) return QImage();
  if (ReadPngRows(d, upright)) return d.scaler->Take();
  return d.wantsWholeDecode ? ReadWithQt(path, upright) : QImage();
}

bool StartsAsPng(const std::string& path) {
  char signature[8] = {};
  std::ifstream file(path, std::ios::binary);
  return file.read(signature, sizeof signature) && png_sig_cmp(reinterpret_cast<png_const_bytep>(signature), 0, 8) == 0;
}

}  // namespace

QImage MakeTilePicture(const std::string& path, QSize size, bool turned) {
  if (size.isEmpty() || !yc::IsDecodableImageFile(path)) return QImage();
  const QSize upright = turned ? size.transposed() : size;
  QImage picture = StartsAsPng(path) ? ReadPng(path, upright) : ReadWithQt(path, upright);
  if (picture.isNull()) return QImage();
  if (picture.size() != upright)
    picture = picture.scaled(upright, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (turned) picture = picture.transformed(QTransform().rotate(-90));
  return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
