// Colours as the skins write them.
#pragma once

#include <QColor>
#include <QString>

namespace uicore {

// "#AARRGGBB", "AARRGGBB", "0xAARRGGBB"; six hex digits (with any of the
// prefixes) are opaque RGB. An invalid QColor for anything else.
QColor ParseColor(const QString& text);

}  // namespace uicore
