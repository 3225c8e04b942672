// Main window images: title-bar icons and buttons, the default portrait, the
// sort switch, the screen-mode icon and the paging buttons.
#include <QPainterPath>
#include <QPen>

#include "art.h"

namespace skinart {
namespace {

using namespace palette;

// normal: a thin white outline on the blue bar; hot: white at a fifth.
QImage CaptionButton() {
  auto state = [](int fillAlpha) {
    return [=](QPainter& p, const QRectF& r) {
      // A radius of 11 on a 22-pixel height makes a pill; 51 of 255 is a fifth of white.
      RoundedBox(p, r, 11, QColor(255, 255, 255, fillAlpha), QColor(255, 255, 255, 200));
    };
  };
  return StateStrip(84, 22, {state(0), state(51)});
}

QImage MenuIcon() {
  return StateStrip(23, 23, {[](QPainter& p, const QRectF& r) {
    p.setPen(Stroke(kWhite, 1.6));
    // Three bars 4 pixels apart, from x 6 to 17 in the 23-pixel cell.
    for (qreal y : {7.5, 11.5, 15.5}) p.drawLine(QPointF(6, y), QPointF(17, y));
  }});
}

QImage SettingIcon() {
  return StateStrip(23, 23, {[](QPainter& p, const QRectF& r) {
    const QPointF c = r.center();
    p.setPen(Stroke(kWhite, 2.4));
    // Eight teeth at 45-degree steps, each a thick stroke from radius 5 to 7.2 around the centre,
    // followed by a ring of radius 5 and a hub of 1.8.
    for (int i = 0; i < 8; ++i) {
      // fromPolar starts at the origin, so each line is moved onto the centre before its end point
      // is used.
      QLineF tooth = QLineF::fromPolar(7.2, i * 45.0);
      tooth.translate(c);
      QLineF inner = QLineF::fromPolar(5.0, i * 45.0);
      inner.translate(c);
      p.drawLine(inner.p2(), tooth.p2());
    }
    p.setPen(Stroke(kWhite, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 5.0, 5.0);
    p.drawEllipse(c, 1.8, 1.8);
  }});
}

// An envelope.
QImage MessageCenterIcon() {
  return StateStrip(17, 16, {[](QPainter& p, const QRectF& r) {
    p.setPen(Stroke(kWhite, 1.3));
    p.setBrush(Qt::NoBrush);
    const QRectF body(1.5, 3.5, 14, 10);
    p.drawRoundedRect(body, 1.5, 1.5);
    // The two flap strokes meet at 8.5, 9.3, roughly the centre of the envelope's 14-pixel width.
    p.drawLine(QPointF(2.5, 4.5), QPointF(8.5, 9.3));
    p.drawLine(QPointF(8.5, 9.3), QPointF(14.5, 4.5));
  }});
}

// A plus in a blue circle.
QImage NewPhoneGroupIcon() {
  return StateStrip(16, 16, {[](QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    p.setPen(Stroke(kWhite, 1.6));
    // Both strokes run 3.2 pixels each side of the centre at 8.
    p.drawLine(QPointF(8, 4.8), QPointF(8, 11.2));
    p.drawLine(QPointF(4.8, 8), QPointF(11.2, 8));
  }});
}

// A white disc with a person's head and shoulders in blue.
QImage DefaultPortrait() {
  return StateStrip(30, 30, {[](QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    QPainterPath clip;
    clip.addEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
    // The shoulders ellipse reaches y 35, past the 30-pixel cell; the clip trims it to the inner
    // disc.
    p.setClipPath(clip);
    p.setBrush(kBlueLight);
    p.drawEllipse(QPointF(15, 12), 5.5, 5.5);
    p.drawEllipse(QRectF(5, 19, 20, 16));
  }});
}

// Two arrows turning round a phone.
QImage ScreenSwitchIcon() {
  return StateStrip(16, 16, {[](QPainter& p, const QRectF& r) {
    PhoneGlyph(p, QRectF(5, 3, 6, 10), kBlue, kWhite);
    p.setPen(Stroke(kBlue, 1.3));
    p.setBrush(Qt::NoBrush);
    // Two 70-degree arcs on opposite sides, from 100 to 170 degrees and from 280 to 350; each
    // short line at 581 and 582 sits near an arc's end to form its arrowhead.
    p.drawArc(QRectF(1, 1, 14, 14), 100 * 16, 70 * 16);
    p.drawArc(QRectF(1, 1, 14, 14), 280 * 16, 70 * 16);
    p.drawLine(QPointF(1.6, 6.2), QPointF(1.2, 9.0));
    p.drawLine(QPointF(14.4, 9.8), QPointF(14.8, 7.0));
  }});
}

// normal: ascending bars; selected: descending, in blue.
QImage SortSheet() {
  auto bars = [](bool descending, const QColor& color) {
    return [=](QPainter& p, const QRectF& r) {
      p.setPen(Stroke(color, 1.6));
      for (int i = 0; i < 3; ++i) {
        // Ascending bars are 4, 7 and 10 pixels long; descending bars are 10, 7 and 4.
        const qreal length = descending ? 10 - i * 3 : 4 + i * 3;
        const qreal y = r.top() + 4 + i * 4;
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.left() + 2 + length, y));
      }
      // The arrow runs from y 3 to 13; its barb sits at the bottom when descending and at the top
      // when ascending.
      const qreal x = r.left() + 13.5;
      p.drawLine(QPointF(x, r.top() + 3), QPointF(x, r.top() + 13));
      if (descending) {
        p.drawLine(QPointF(x, r.top() + 13), QPointF(x - 2, r.top() + 10.5));
      } else {
        p.drawLine(QPointF(x, r.top() + 3), QPointF(x - 2, r.top() + 5.5));
      }
    };
  };
  return StateStrip(16, 16, {bars(false, kGrey), bars(true, kBlue)});
}

QImage PageButton(bool next) {
  return StateStrip(26, 26, {[=](QPainter& p, const QRectF& r) {
    // A radius of 12 on the 24-pixel inset box makes a disc.
    RoundedBox(p, r.adjusted(1, 1, -1, -1), 12, kWhite, kBorder);
    p.setPen(Stroke(kBlue, 1.8));
    // The next button's chevron runs from 11.5 to 15 around the centre at 13 and points right; the
    // previous button mirrors it.
    const qreal x = r.center().x() + (next ? -1.5 : 1.5);
    const qreal d = next ? 3.5 : -3.5;
    p.drawLine(QPointF(x, 8.5), QPointF(x + d, 13));
    p.drawLine(QPointF(x + d, 13), QPointF(x, 17.5));
  }});
}

}  // namespace

void PaintMain(std::vector<Sheet>& out) {
  out.push_back({"Image/Main/CaptionButton.png", CaptionButton()});
  out.push_back({"Image/Main/CustomerService.png", HeadsetIcon(16, kWhite)});
  out.push_back({"Image/Main/Menu.png", MenuIcon()});
  out.push_back({"Image/Main/MessageCenter.png", MessageCenterIcon()});
  out.push_back({"Image/Main/NewPhoneGroup.png", NewPhoneGroupIcon()});
  out.push_back({"Image/Main/PortraitDefault30.png", DefaultPortrait()});
  out.push_back({"Image/Main/ScreenSwitch.png", ScreenSwitchIcon()});
  out.push_back({"Image/Main/Setting.png", SettingIcon()});
  out.push_back({"Image/Main/Sort.png", SortSheet()});
  // ViewLast uses the left-pointing chevron, ViewNext the right-pointing one.
  out.push_back({"Image/Main/ViewLast.png", PageButton(false)});
  out.push_back({"Image/Main/ViewNext.png", PageButton(true)});
}

}  // namespace skinart
