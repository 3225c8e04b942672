// Drawing primitives of the skins: images cut by source and stretched as a
// nine-grid by corner, text with alignment and ellipsis, borders with round
// corners.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

#include "uicore/attr_list.h"
#include "uicore/image_cache.h"

namespace uicore {

// False when the image cannot be loaded (nothing is drawn).
bool DrawImage(QPainter& p, const QRect& target, const ImageDesc& desc, ImageCache& cache);

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct TextStyle {
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Center;
  bool singleLine = true;
  bool ellipsis = false;   // cut with "…" at the end when too wide
  bool wordBreak = false;  // wrap into lines (multi-line only)
};

void DrawText(QPainter& p, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
              const TextStyle& style);
// The size the text needs with the font, on one line or wrapped to width.
QSize MeasureText(const QString& text, const QFont& font, bool singleLine, int width = 0);

void FillRect(QPainter& p, const QRect& rect, const QColor& color, QSize round = {});
// size: one width for all sides; sides: per-side widths when not all zero.
void DrawBorder(QPainter& p, const QRect& rect, int size, const Edges& sides, const QColor& color, QSize round = {});

}  // namespace uicore
