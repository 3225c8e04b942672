/*
 * Parses hex colour text with an optional "#" or "0x" prefix into a QColor. Six digits get full
 * alpha, eight carry alpha first, and anything else yields an invalid colour.
 */
#include "uicore/color.h"

namespace uicore {

QColor ParseColor(const QString& text) {
  QString t = text.trimmed();
  if (t.startsWith('#'))
    t = t.mid(1);
  else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    t = t.mid(2);
  if (t.size() != 8 && t.size() != 6) return {};
  bool ok = false;
  uint value = t.toUInt(&ok, 16);
  if (!ok) return {};
  if (t.size() == 6) value |= 0xFF000000u;
  return QColor::fromRgba(value);
}

}  // namespace uicore
