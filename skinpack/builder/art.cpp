/*
 * Draws skin artwork with QPainter into transparent premultiplied images and encodes it as PNG
 * bytes. StateStrip places one cell per painter callback, side by side or stacked, and clips each
 * painter to its own cell. The glyph helpers size every shape as a fraction of the rect they are
 * given, and save and restore the painter so the caller's pen and brush survive. HeadsetIcon is a
 * one-cell strip built this way.
 */
#include "art.h"

#include <QBuffer>
#include <QPainterPath>
#include <QPen>

namespace skinart {

QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // A new QImage's pixels are uninitialised, so the fill gives a transparent background.
  image.fill(Qt::transparent);
  return image;
}

std::string PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The premultiplied image is converted to plain ARGB32 before encoding.
  image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG", 9);
  return bytes.toStdString();
}

QImage StateStrip(int cellWidth, int cellHeight, const std::vector<StatePainter>& states,
                  bool vertical) {
  // With no painters one side of the image is zero.
  const int count = static_cast<int>(states.size());
  QImage image = vertical ? Canvas(cellWidth, cellHeight * count) : Canvas(cellWidth * count, cellHeight);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  for (int i = 0; i < count; ++i) {
    // Cell i is offset by whole cells: with cellWidth 40, cell 2 of a horizontal strip starts at x
    // = 80.
    const QRectF cell = vertical ? QRectF(0, i * cellHeight, cellWidth, cellHeight)
                                 : QRectF(i * cellWidth, 0, cellWidth, cellHeight);
    // Saving before the clip and restoring after it keeps one cell's clip and painter state from
    // carrying into the next.
    p.save();
    p.setClipRect(cell);
    states[i](p, cell);
    p.restore();
  }
  return image;
}

QFont ArtFont(int pixelSize, bool bold) {
  QFont font(QStringLiteral("Noto Sans CJK SC"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

QPen Stroke(const QColor& color, qreal width) {
  return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void RoundedBox(QPainter& p, const QRectF& r, qreal radius, const QColor& fill, const QColor& border) {
  p.save();
  // The 1-pixel border is drawn on a rect inset by half a pixel, so the stroke falls on whole
  // pixels inside r.
  if (border.alpha() > 0) {
    p.setPen(QPen(border, 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
  }
  p.restore();
}

void PhoneGlyph(QPainter& p, const QRectF& r, const QColor& body, const QColor& screen) {
  p.save();
  p.setPen(Qt::NoPen);
  // Proportions follow the width: corner radius 16%, screen inset 9% per side, starting 10% down
  // and 78% tall, with a dot of 10% width diameter centred 5.5% of the height above the bottom.
  const qreal radius = r.width() * 0.16;
  p.setBrush(body);
  p.drawRoundedRect(r, radius, radius);
  const qreal side = r.width() * 0.09;
  const QRectF glass(r.left() + side, r.top() + r.height() * 0.1, r.width() - 2 * side, r.height() * 0.78);
  p.setBrush(screen);
  p.drawRoundedRect(glass, radius * 0.4, radius * 0.4);
  p.setBrush(screen);
  const qreal dot = r.width() * 0.1;
  p.drawEllipse(QPointF(r.center().x(), r.bottom() - r.height() * 0.055), dot / 2, dot / 2);
  p.restore();
}

void CheckMark(QPainter& p, const QRectF& r, const QColor& color, qreal width) {
  p.save();
  QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  // Three points at fixed fractions of r form the short stroke and the long stroke.
  path.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.52);
  path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.74);
  path.lineTo(r.left() + r.width() * 0.8, r.top() + r.height() * 0.3);
  p.drawPath(path);
  p.restore();
}

// A cloud made of three circles on a flat base.
void CloudGlyph(QPainter& p, const QRectF& r, const QColor& color) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  QPainterPath cloud;
  const qreal h = r.height();
  // The base takes the lower 55% of the height, and its corner radius of 0.27 of the height, about
  // half the base's height, rounds its ends.
  cloud.addRoundedRect(QRectF(r.left(), r.top() + h * 0.45, r.width(), h * 0.55), h * 0.27, h * 0.27);
  cloud.addEllipse(QRectF(r.left() + r.width() * 0.14, r.top() + h * 0.2, h * 0.62, h * 0.62));
  cloud.addEllipse(QRectF(r.left() + r.width() * 0.38, r.top(), h * 0.8, h * 0.8));
  // Winding fill and simplified() merge the overlapping base and circles into one outline, so the
  // shared areas fill as one shape.
  cloud.setFillRule(Qt::WindingFill);
  p.drawPath(cloud.simplified());
  p.restore();
}

// A headset, stroked in one colour.
QImage HeadsetIcon(int size, const QColor& color) {
  // The painter works from r.width() alone, without r's offset, which works because the single
  // cell sits at the origin.
  return StateStrip(size, size, {[=](QPainter& p, const QRectF& r) {
    const qreal s = r.width();
    p.setPen(QPen(color, s / 11.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: this draws the upper 180° half of the ellipse.
    p.drawArc(QRectF(s * 0.18, s * 0.12, s * 0.64, s * 0.64), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(s * 0.1, s * 0.42, s * 0.2, s * 0.32), s * 0.06, s * 0.06);
    p.drawRoundedRect(QRectF(s * 0.7, s * 0.42, s * 0.2, s * 0.32), s * 0.06, s * 0.06);
    p.setPen(QPen(color, s / 14.0, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 200° and spans 120°, drawing the lower part of a smaller ellipse with a
    // thinner pen.
    p.drawArc(QRectF(s * 0.3, s * 0.5, s * 0.5, s * 0.38), 180 * 16 + 20 * 16, 120 * 16);
  }});
}

}  // namespace skinart
