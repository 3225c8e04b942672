// Text onto an image file through fontconfig and FreeType, so no GUI
// application is needed: the family is matched by fontconfig (the Noto CJK
// fonts carry Chinese), glyphs are rendered as 8-bit coverage and blended
// in the opaque colour.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <QImage>
#include <algorithm>
#include <mutex>

#include "../files/files_core.h"
#include "image_files.h"
#include "uk_system.h"

namespace {

struct FontFile {
  std::string path;
  int index = 0;
};

// The file fontconfig picks for the family (a fallback family when it has
// none of that name); empty when fontconfig finds nothing at all.
FontFile MatchFont(const std::string& family, int pixelSize) {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  FontFile found;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      found.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

void BlendGlyph(QImage& image, const FT_Bitmap& bitmap, int left, int top, QRgb colour) {
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int y = top + int(row);
    if (y < 0 || y >= image.height()) continue;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const int x = left + int(column);
      if (x < 0 || x >= image.width()) continue;
      const int cover = bitmap.buffer[row * unsigned(bitmap.pitch) + column];
      if (!cover) continue;
      const QRgb under = line[x];
      auto mix = [cover](int a, int b) { return (a * (255 - cover) + b * cover + 127) / 255; };
      line[x] = qRgba(mix(qRed(under), qRed(colour)), mix(qGreen(under), qGreen(colour)),
                      mix(qBlue(under), qBlue(colour)), qAlpha(under));
    }
  }
}

bool DrawTextOnImage(const std::string& source, const std::string& target, const std::u32string& text, CPoint at,
                     const std::string& family, int pixelSize, unsigned long colour) {
  QImage image(QString::fromStdString(source));
  if (image.isNull() || pixelSize <= 0) return false;
  image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const FontFile font = MatchFont(family, pixelSize);
  if (font.path.empty()) return false;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return false;
  FT_Face face = nullptr;
  bool drawn = false;
  if (!FT_New_Face(library, font.path.c_str(), font.index, &face) && !FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize))) {
    const QRgb rgb = qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    // The position is the top-left corner of the line; glyphs hang from the
    // baseline one ascent below it.
    const int baseline = at.y + int(face->size->metrics.ascender >> 6);
    long penX = long(at.x) << 6;
    for (char32_t ch : text) {
      if (FT_Load_Char(face, ch, FT_LOAD_RENDER)) continue;
      const FT_GlyphSlot glyph = face->glyph;
      BlendGlyph(image, glyph->bitmap, int(penX >> 6) + glyph->bitmap_left, baseline - glyph->bitmap_top, rgb);
      penX += glyph->advance.x;
    }
    drawn = true;
  }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return drawn && uk::SaveImage(image, target);
}

}  // namespace

int UK_DrawText(CString source, CString target, CString text, CPoint position, CString family, int pixelSize,
                unsigned long colour) {
  std::string from, to;
  if (!uk::NativePath(source, from) || !uk::NativePath(target, to)) return 0;
  const std::u32string characters = QString::fromStdU16String(text.str()).toStdU32String();
  return DrawTextOnImage(from, to, characters, position, family.ToUtf8(), pixelSize, colour) ? 1 : 0;
}
