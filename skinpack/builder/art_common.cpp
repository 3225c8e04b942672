// Shared images: caption buttons, the cancel button, check boxes, combos and
// scroll bars.
#include <QPainterPath>
#include <QPen>

#include "art.h"

namespace skinart {
namespace {

using namespace palette;

// Caption glyphs are white on the blue title bars.
QImage CaptionGlyph(int size, const std::function<void(QPainter&, const QRectF&)>& glyph) {
  // White 1.6 pen and no brush are set before each glyph, so glyphs draw only lines and outlines.
  return StateStrip(size, size, {[&](QPainter& p, const QRectF& r) {
    p.setPen(Stroke(kWhite, 1.6));
    p.setBrush(Qt::NoBrush);
    glyph(p, r);
  }});
}

QImage CloseButton() {
  return CaptionGlyph(23, [](QPainter& p, const QRectF& r) {
    // A 7-pixel inset on a 23-pixel cell leaves a 9 x 9 cross.
    const QRectF g = r.adjusted(7, 7, -7, -7);
    p.drawLine(g.topLeft(), g.bottomRight());
    p.drawLine(g.topRight(), g.bottomLeft());
  });
}

QImage MinButton() {
  return CaptionGlyph(23, [](QPainter& p, const QRectF& r) {
    // From 6.5 to 16.5 across the 23-pixel cell: a 10-pixel bar at y 12, just below the centre.
    p.drawLine(QPointF(r.left() + 6.5, r.center().y() + 0.5), QPointF(r.right() - 6.5, r.center().y() + 0.5));
  });
}

QImage MaxButton() {
  return CaptionGlyph(23, [](QPainter& p, const QRectF& r) {
    p.drawRoundedRect(r.adjusted(6.5, 6.5, -6.5, -6.5), 1.5, 1.5);
  });
}

QImage RestoreButton() {
  // The front square spans 2.5 to 10.5; the open path draws only the rear square's top and right
  // sides, starting just above the front square's top and ending just right of its right side.
  return CaptionGlyph(16, [](QPainter& p, const QRectF& r) {
    // A thinner pen than CaptionGlyph's 1.6 suits the 16-pixel cell.
    p.setPen(Stroke(kWhite, 1.4));
    p.drawRoundedRect(QRectF(r.left() + 2.5, r.top() + 5.5, 8, 8), 1.2, 1.2);
    QPainterPath back;
    back.moveTo(r.left() + 5.5, r.top() + 4.5);
    back.lineTo(r.left() + 5.5, r.top() + 2.5);
    back.lineTo(r.left() + 13.5, r.top() + 2.5);
    back.lineTo(r.left() + 13.5, r.top() + 10.5);
    back.lineTo(r.left() + 11.5, r.top() + 10.5);
    p.drawPath(back);
  });
}

// A white outlined button; the hot state is tinted.
QImage CancelButton() {
  auto state = [](const QColor& fill) {
    return [fill](QPainter& p, const QRectF& r) { RoundedBox(p, r, 4, fill, kBlue); };
  };
  // Normal state white, hot state pale blue, both with a blue border.
  return StateStrip(84, 22, {state(kWhite), state(kBluePale)});
}

// normal, hot, selected, disabled, selected-disabled
QImage CheckBoxes() {
  auto box = [](const QColor& fill, const QColor& border, const QColor& mark) {
    return [=](QPainter& p, const QRectF& r) {
      RoundedBox(p, r, 2.5, fill, border);
      // A fully transparent mark colour means the state has no check.
      if (mark.alpha() > 0) CheckMark(p, r.adjusted(1, 1, -1, -1), mark, 1.8);
    };
  };
  return StateStrip(14, 14, {box(kWhite, kGreyLight, Qt::transparent), box(kWhite, kBlue, Qt::transparent),
                             box(kBlue, kBlue, kWhite), box(kDisabled, kBorder, Qt::transparent),
                             box(kDisabled, kBorder, kGreyLight)});
}

// normal, hot, pushed, disabled: a white box with a chevron at the right.
QImage ComboSheet(int width) {
  auto state = [](const QColor& fill, const QColor& border, const QColor& arrow) {
    return [=](QPainter& p, const QRectF& r) {
      RoundedBox(p, r, 4, fill, border);
      // The chevron's centre stays 14 pixels from the right edge at any width, so the 160 and 100
      // sheets share it.
      const QPointF c(r.right() - 14, r.center().y());
      p.setPen(Stroke(arrow, 1.6));
      p.drawLine(c + QPointF(-4, -2), c + QPointF(0, 2));
      p.drawLine(c + QPointF(0, 2), c + QPointF(4, -2));
    };
  };
  return StateStrip(width, 28, {state(kWhite, kBorder, kGrey), state(kWhite, kBlueLight, kBlue),
                                state(kBlueMist, kBlue, kBlue), state(kDisabled, kBorder, kGreyLight)});
}

// Thumbs in three shades (normal, hot, pushed), rounded at both ends.
QImage ScrollThumbs(bool vertical) {
  auto thumb = [vertical](const QColor& color) {
    return [=](QPainter& p, const QRectF& r) {
      const QRectF bar = vertical ? r.adjusted(1, 1, -1, -1) : r.adjusted(1, 1, -1, -1);
      RoundedBox(p, bar, 3, color);
    };
  };
  const std::vector<StatePainter> states{thumb(QColor(0xC8, 0xCD, 0xD4)), thumb(QColor(0xA8, 0xB0, 0xBB)),
                                         thumb(kBlueLight)};
  // The three states run across the bar: a vertical 8 x 100 thumb has its states side by side,
  // while a horizontal 64 x 8 thumb has them stacked.
  return vertical ? StateStrip(8, 100, states) : StateStrip(64, 8, states, true);
}

}  // namespace

void PaintCommon(std::vector<Sheet>& out) {
  out.push_back({"Image/Common/Button/Close.png", CloseButton()});
  out.push_back({"Image/Common/Button/Max.png", MaxButton()});
  out.push_back({"Image/Common/Button/Min.png", MinButton()});
  out.push_back({"Image/Common/Button/Restore.png", RestoreButton()});
  out.push_back({"Image/Common/Cancel.png", CancelButton()});
  out.push_back({"Image/Common/Check/Check14.png", CheckBoxes()});
  // Both combo widths come from one painter at a height of 28.
  out.push_back({"Image/Common/Combo/Combo160.png", ComboSheet(160)});
  out.push_back({"Image/Common/Combo/ComboSmall28.png", ComboSheet(100)});
  out.push_back({"Image/Common/Scrollbar/HorizontalScrollbar.png", ScrollThumbs(false)});
  out.push_back({"Image/Common/Scrollbar/VerticalScrollbar.png", ScrollThumbs(true)});
}

}  // namespace skinart
