/*
 * Draws images, text, fills and borders with a QPainter. DrawImage loads its picture through an
 * ImageCache, crops source and destination, and draws it whole or as nine pieces cut by its corner
 * insets, each handed to DrawPiece to stretch or repeat. The text helpers turn the shared
 * alignment enums and wrap options into Qt flags, and MeasureText uses the same wrap flags as
 * DrawText. Functions that change painter state save and restore it around the change.
 */
#include "uicore/paint.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainterPath>
#include <cmath>

namespace uicore {
namespace {

// A tiled axis repeats the source at its own size, clipped to dst, while an untiled axis stretches
// to dst; e.g. a 10-wide source tiled across 25 pixels draws at offsets 0, 10 and 20, and the clip
// cuts the last copy to 5.
void DrawPiece(QPainter& p, const QImage& img, const QRect& dst, const QRect& src, bool xtiled, bool ytiled) {
  if (dst.width() <= 0 || dst.height() <= 0 || src.width() <= 0 || src.height() <= 0) return;
  if (!xtiled && !ytiled) {
    p.drawImage(dst, img, src);
    return;
  }
  const int stepX = xtiled ? src.width() : dst.width();
  const int stepY = ytiled ? src.height() : dst.height();
  p.save();
  p.setClipRect(dst, Qt::IntersectClip);
  for (int y = dst.top(); y <= dst.bottom(); y += stepY)
    for (int x = dst.left(); x <= dst.right(); x += stepX) p.drawImage(QRect(x, y, stepX, stepY), img, src);
  p.restore();
}

}  // namespace

bool DrawImage(QPainter& p, const QRect& target, const ImageDesc& desc, ImageCache& cache) {
  if (desc.IsEmpty()) return false;
  const QImage* img = cache.Get(desc.file);
  if (!img || img->isNull()) return false;
  // An empty source means the whole image; otherwise it is cut to the image bounds.
  QRect src = desc.source.isEmpty() ? img->rect() : desc.source.intersected(img->rect());
  if (src.isEmpty()) return false;
  QRect dst = target;
  // dest is relative to target's top-left and is clipped to target.
  if (!desc.dest.isEmpty()) dst = desc.dest.translated(target.topLeft()).intersected(target);
  if (dst.isEmpty()) return false;

  p.save();
  // fade scales the current opacity, so 128 roughly halves it, and negative values count as zero.
  if (desc.fade < 255) p.setOpacity(p.opacity() * std::max(0, desc.fade) / 255.0);
  const Edges& c = desc.corner;
  if (c == Edges{}) {
    DrawPiece(p, *img, dst, src, desc.xtiled, desc.ytiled);
  } else {
    // Corners keep their size; edges stretch in one direction, the middle in both.
    const int sl = std::min(c.left, src.width()), sr = std::min(c.right, src.width() - sl);
    const int st = std::min(c.top, src.height()), sb = std::min(c.bottom, src.height() - st);
    const int dl = std::min(sl, dst.width()), dr = std::min(sr, dst.width() - dl);
    const int dt = std::min(st, dst.height()), db = std::min(sb, dst.height() - dt);
    // Four edges per axis bound three bands: leading corner, middle and trailing corner; right() +
    // 1 turns Qt's inclusive edge into an exclusive one.
    const int sx[4] = {src.left(), src.left() + sl, src.right() + 1 - sr, src.right() + 1};
    const int sy[4] = {src.top(), src.top() + st, src.bottom() + 1 - sb, src.bottom() + 1};
    const int dx[4] = {dst.left(), dst.left() + dl, dst.right() + 1 - dr, dst.right() + 1};
    const int dy[4] = {dst.top(), dst.top() + dt, dst.bottom() + 1 - db, dst.bottom() + 1};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        // With hole set, the centre piece is not drawn.
        if (row == 1 && col == 1 && desc.hole) continue;
        QRect s(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1));
        QRect d(QPoint(dx[col], dy[row]), QPoint(dx[col + 1] - 1, dy[row + 1] - 1));
        // Only the middle column tiles across and only the middle row tiles down, so corners are
        // never repeated.
        DrawPiece(p, *img, d, s, desc.xtiled && col == 1, desc.ytiled && row == 1);
      }
  }
  p.restore();
  return true;
}

void DrawText(QPainter& p, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
              const TextStyle& style) {
  if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0) return;
  int flags = 0;
  switch (style.halign) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
  }
  switch (style.valign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
  }
  p.save();
  p.setFont(font);
  // An invalid colour draws in black.
  p.setPen(color.isValid() ? color : QColor(Qt::black));
  p.setClipRect(rect, Qt::IntersectClip);
  QString shown = text;
  if (style.singleLine) {
    shown.replace('\n', ' ');
    shown.remove('\r');
    // Line breaks become spaces before eliding, so the elided text fits the rect width on one
    // line.
    if (style.ellipsis) shown = QFontMetrics(font).elidedText(shown, Qt::ElideRight, rect.width());
    flags |= Qt::TextSingleLine;
  } else if (style.wordBreak) {
    // With these flags Qt may also break inside a word too wide for the rect.
    flags |= Qt::TextWordWrap | Qt::TextWrapAnywhere;
  }
  p.drawText(rect, flags, shown);
  p.restore();
}

QSize MeasureText(const QString& text, const QFont& font, bool singleLine, int width) {
  // Fractional advances round up, so a label sized to its text never
  // measures narrower than the text and cuts it with an ellipsis.
  if (singleLine || width <= 0) {
    const QFontMetricsF exact(font);
    return QSize(static_cast<int>(std::ceil(exact.horizontalAdvance(text))), QFontMetrics(font).height());
  }
  QFontMetrics fm(font);
  // The very tall box lets wrapped text measure its full height at the given width.
  return fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap | Qt::TextWrapAnywhere, text).size();
}

void FillRect(QPainter& p, const QRect& rect, const QColor& color, QSize round) {
  if (!color.isValid() || color.alpha() == 0 || rect.isEmpty()) return;
  if (round.width() > 0 || round.height() > 0) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // round holds corner diameters, so each radius is half.
    p.drawRoundedRect(QRectF(rect), round.width() / 2.0, round.height() / 2.0);
    p.restore();
  } else {
    p.fillRect(rect, color);
  }
}

void DrawBorder(QPainter& p, const QRect& rect, int size, const Edges& sides, const QColor& color, QSize round) {
  if (!color.isValid() || color.alpha() == 0 || rect.isEmpty()) return;
  // Any nonzero side width draws just those sides as solid strips inside rect, ignoring size and
  // round.
  if (!(sides == Edges{})) {
    if (sides.left > 0) p.fillRect(QRect(rect.left(), rect.top(), sides.left, rect.height()), color);
    if (sides.top > 0) p.fillRect(QRect(rect.left(), rect.top(), rect.width(), sides.top), color);
    if (sides.right > 0) p.fillRect(QRect(rect.right() + 1 - sides.right, rect.top(), sides.right, rect.height()), color);
    if (sides.bottom > 0)
      p.fillRect(QRect(rect.left(), rect.bottom() + 1 - sides.bottom, rect.width(), sides.bottom), color);
    return;
  }
  if (size <= 0) return;
  p.save();
  QPen pen(color);
  pen.setWidth(size);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const qreal half = size / 2.0;
  // The pen is centred on its path, so insetting by half its width keeps the stroke inside rect;
  // e.g. size 2 insets by 1.
  QRectF r = QRectF(rect).adjusted(half, half, -half, -half);
  if (round.width() > 0 || round.height() > 0) {
    p.setRenderHint(QPainter::Antialiasing);
    p.drawRoundedRect(r, round.width() / 2.0, round.height() / 2.0);
  } else {
    p.drawRect(r);
  }
  p.restore();
}

}  // namespace uicore
