// Drawing helpers shared by the skin's image painters: one palette around the
// brand blue, flat shapes, and the list every painter adds its sheets to.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace skinart {

namespace palette {
inline const QColor kBlue{0x00, 0x76, 0xF6};
inline const QColor kBlueLight{0x66, 0xB1, 0xFF};
inline const QColor kBlueDark{0x3A, 0x8E, 0xE6};
inline const QColor kBluePale{0xE6, 0xF1, 0xFE};
inline const QColor kBlueMist{0xF2, 0xF8, 0xFF};
inline const QColor kWhite{0xFF, 0xFF, 0xFF};
inline const QColor kInk{0x4B, 0x4B, 0x4B};
inline const QColor kGrey{0x90, 0x93, 0x99};
inline const QColor kGreyLight{0xC0, 0xC4, 0xCC};
inline const QColor kBorder{0xD8, 0xD8, 0xD8};
inline const QColor kDisabled{0xF0, 0xF0, 0xF0};
}  // namespace palette

// One image of the archive: its path inside the zip and its pixels.
struct Sheet {
  std::string path;
  QImage image;
};

// Paints one state of a sheet into the rectangle it is given.
using StatePainter = std::function<void(QPainter&, const QRectF&)>;

// A solid pen with round caps and joins, for outlines and glyphs.
QPen Stroke(const QColor& color, qreal width);

// A transparent ARGB canvas of the given size.
QImage Canvas(int width, int height);

// The image as the PNG the skin archive holds.
std::string PngBytes(const QImage& image);

// A sheet whose states lie side by side (horizontal) or stacked (vertical),
// each painted into its own cell with antialiasing on.
QImage StateStrip(int cellWidth, int cellHeight, const std::vector<StatePainter>& states,
                  bool vertical = false);

// The CJK face the art's texts are drawn in, at a pixel size.
QFont ArtFont(int pixelSize, bool bold = false);

// Fills a rounded rectangle, optionally with a 1-pixel border inside it.
void RoundedBox(QPainter& p, const QRectF& r, qreal radius, const QColor& fill,
                const QColor& border = Qt::transparent);

// Draws a phone outline (body, screen, speaker) fitting the rectangle.
void PhoneGlyph(QPainter& p, const QRectF& r, const QColor& body, const QColor& screen);

// Draws a check mark inside the rectangle.
void CheckMark(QPainter& p, const QRectF& r, const QColor& color, qreal width);

// A cloud of three circles on a rounded base, filling the rectangle.
void CloudGlyph(QPainter& p, const QRectF& r, const QColor& color);

// A headset icon, stroked in one colour, as a one-state sheet.
QImage HeadsetIcon(int size, const QColor& color);

// The painters of each image family append their sheets here.
void PaintCommon(std::vector<Sheet>& out);
void PaintLogin(std::vector<Sheet>& out);
void PaintMain(std::vector<Sheet>& out);
void PaintBuy(std::vector<Sheet>& out);
void PaintSmallFamilies(std::vector<Sheet>& out);

}  // namespace skinart
