// Buy window images: payment options, offer frames, the payment picture and
// the product cards.
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>

#include "art.h"

namespace skinart {
namespace {

using namespace palette;

// The selected corner: a blue triangle with a white check at bottom right.
void SelectedCorner(QPainter& p, const QRectF& r, qreal size) {
  // Traces a right triangle whose legs run size pixels along the bottom and right edges; its
  // square corner is replaced by a quadratic curve 4 pixels long on each edge, so it follows the
  // frame's rounded corner, and closeSubpath draws the diagonal back to the start.
  QPainterPath corner;
  corner.moveTo(r.right() - size, r.bottom());
  corner.lineTo(r.right(), r.bottom() - size);
  corner.lineTo(r.right(), r.bottom() - 4);
  corner.quadTo(r.right(), r.bottom(), r.right() - 4, r.bottom());
  corner.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kBlue);
  p.drawPath(corner);
  // For size 16 the check fills an 8 x 8 square starting 8.8 pixels left of and above the corner,
  // which lies within the triangle.
  CheckMark(p, QRectF(r.right() - size * 0.55, r.bottom() - size * 0.55, size * 0.5, size * 0.5), kWhite, 1.4);
}

// Two halves: a plain frame and the selected frame with its corner mark.
// `fill` paints the inside; without it the inside stays clear, so that an
// option laid over other controls lets them show through.
QImage OptionFrames(int width, int height, const StatePainter& content, bool fill = true) {
  // Builds one half's painter; the inner lambda copies fill, content and the selected flag, so
  // each half draws on its own.
  auto frame = [=](bool selected) {
    return [=](QPainter& p, const QRectF& r) {
      const QRectF box = r.adjusted(1, 1, -1, -1);
      // Without fill, the selected half gets the brand blue at alpha 20 of 255 and the plain half
      // stays fully transparent.
      const QColor inside = !fill ? (selected ? QColor(0x00, 0x76, 0xF6, 20) : QColor(Qt::transparent))
                                  : (selected ? kBlueMist : kWhite);
      RoundedBox(p, box, 5, inside, selected ? kBlue : kBorder);
      if (selected) {
        p.setPen(QPen(kBlue, 1.0));
        p.setBrush(Qt::NoBrush);
        // A second outline one pixel further in, with radius 4 against the outer 5, makes the
        // selected border two pixels thick.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
        SelectedCorner(p, box, 16);
      }
      // Content gets the whole cell r rather than the inset box, so its offsets count from the
      // cell's edge; a null content, as for the combo frame, draws nothing.
      if (content) content(p, r);
    };
  };
  // Plain half first, selected half second, in cells of width pixels each.
  return StateStrip(width, height, {frame(false), frame(true)});
}

QImage PayOption(const QString& name, const std::function<void(QPainter&, const QRectF&)>& icon) {
  return OptionFrames(118, 40, [=](QPainter& p, const QRectF& r) {
    // The 20-pixel icon sits 10 pixels below the top of the 40-pixel cell, leaving 10 below it, so
    // it is centred vertically.
    icon(p, QRectF(r.left() + 14, r.top() + 10, 20, 20));
    p.setPen(kInk);
    p.setFont(ArtFont(14));
    p.drawText(QRectF(r.left() + 40, r.top(), r.width() - 44, r.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
  });
}

void AliPayIcon(QPainter& p, const QRectF& r) {
  RoundedBox(p, r, 4, kBlue);
  p.setPen(kWhite);
  p.setFont(ArtFont(14, true));
  p.drawText(r, Qt::AlignCenter, QStringLiteral("支"));
}

// A radius of 10 on the 20-pixel square that PayOption passes makes a full disc; the check keeps a
// 3-pixel margin inside it.
void WeChatPayIcon(QPainter& p, const QRectF& r) {
  RoundedBox(p, r, 10, kBlueDark);
  CheckMark(p, r.adjusted(3, 3, -3, -3), kWhite, 2.0);
}

// A phone whose screen holds a QR code, with a coin beside it.
QImage PayLogo() {
  // Positions are fixed pixel values that ignore r, laid out for the 143 x 123 cell.
  return StateStrip(143, 123, {[](QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBluePale);
    p.drawEllipse(QPointF(71, 66), 56, 54);
    PhoneGlyph(p, QRectF(44, 12, 56, 100), kBlue, kWhite);
    p.setBrush(kBlue);
    // A 5 x 5 grid of 6-pixel squares on an 8-pixel pitch, leaving 2-pixel gaps inside the
    // 40-pixel code area.
    const QRectF code(52, 30, 40, 40);
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 5; ++col) {
        // A module is filled on the diagonal or where row * 7 + col * 3 is a multiple of 4: row 0,
        // col 4 gives 12 and is filled; row 1, col 0 gives 7 and is not.
        if ((row * 7 + col * 3) % 4 == 0 || row == col) {
          p.drawRect(QRectF(code.left() + col * 8, code.top() + row * 8, 6, 6));
        }
      }
    }
    // Three corner squares at top left, top right and bottom left; 78 + 1 + 12 = 91 keeps the
    // right one inside the code's right edge at 92.
    for (const QPointF corner : {QPointF(52, 30), QPointF(78, 30), QPointF(52, 56)}) {
      // Pen and brush are reset on each pass because the inner square leaves them set to no pen
      // and a blue brush.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(kBlue, 2));
      p.drawRect(QRectF(corner.x() + 1, corner.y() + 1, 12, 12));
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      p.drawRect(QRectF(corner.x() + 4, corner.y() + 4, 6, 6));
    }
    p.setBrush(kBlueLight);
    p.drawEllipse(QPointF(110, 88), 17, 17);
    p.setPen(kWhite);
    p.setFont(ArtFont(18, true));
    // The text box spans 110 ± 17 by 88 ± 17, matching the coin, so the sign is centred on it.
    p.drawText(QRectF(93, 71, 34, 34), Qt::AlignCenter, QStringLiteral("￥"));
  }});
}

enum class CardIcon { Phone, PhoneStar, PhoneBolt, PhoneApple, Key, Renew, KeyRenew };

void RenewArrow(QPainter& p, const QPointF& c, qreal radius, const QColor& color) {
  p.setPen(Stroke(color, 3));
  p.setBrush(Qt::NoBrush);
  // Qt angles are in sixteenths of a degree, counted counterclockwise from three o'clock: the arc
  // starts at 40 degrees and covers 280, leaving an 80-degree gap at the right.
  p.drawArc(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), 40 * 16, 280 * 16);
  // 0.77 and 0.64 are roughly cos and sin of 40 degrees, placing the tip at the arc's start; y is
  // subtracted because the canvas grows downward.
  const QPointF tip(c.x() + radius * 0.77, c.y() - radius * 0.64);
  p.drawLine(tip, tip + QPointF(-7, -1));
  p.drawLine(tip, tip + QPointF(1, -7));
}

void KeyShape(QPainter& p, const QPointF& c, const QColor& color) {
  p.setPen(Stroke(color, 4));
  p.setBrush(Qt::NoBrush);
  // A ring of radius 9 centred 12 left of c; the shaft starts at its edge, c.x - 3, and runs to
  // c.x + 20, with teeth 8 and 6 pixels long.
  p.drawEllipse(QPointF(c.x() - 12, c.y()), 9, 9);
  p.drawLine(QPointF(c.x() - 3, c.y()), QPointF(c.x() + 20, c.y()));
  p.drawLine(QPointF(c.x() + 14, c.y()), QPointF(c.x() + 14, c.y() + 8));
  p.drawLine(QPointF(c.x() + 20, c.y()), QPointF(c.x() + 20, c.y() + 6));
}

// A white card with a blue band holding the product's emblem; the title and
// the button are drawn over the white part by the layout.
QImage Card(const QColor& top, const QColor& bottom, CardIcon icon) {
  return StateStrip(155, 200, {[=](QPainter& p, const QRectF& r) {
    RoundedBox(p, r.adjusted(0.5, 0.5, -0.5, -0.5), 8, kWhite, kBorder);
    QPainterPath band;
    // The rounded rectangle joined with a plain rectangle over its lower 47 pixels leaves only the
    // top corners rounded; winding fill and simplified() merge the two into one outline.
    band.addRoundedRect(QRectF(1, 1, 153, 106), 7.5, 7.5);
    band.addRect(QRectF(1, 60, 153, 47));
    band.setFillRule(Qt::WindingFill);
    QLinearGradient shade(QPointF(0, 0), QPointF(155, 107));
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(band.simplified());
    p.setBrush(QColor(255, 255, 255, 36));
    p.drawEllipse(QPointF(130, 18), 34, 34);
    p.drawEllipse(QPointF(18, 100), 24, 24);
    // 77.5 is half the 155-pixel width, and 54 lies near the middle of the band's 107 pixels.
    const QPointF c(77.5, 54);
    switch (icon) {
      case CardIcon::Phone:
      case CardIcon::PhoneStar:
      case CardIcon::PhoneBolt:
      case CardIcon::PhoneApple: {
        // The screen takes the band's lower gradient colour, so it reads as a cut-out.
        PhoneGlyph(p, QRectF(c.x() - 19, c.y() - 34, 38, 68), kWhite, bottom);
        p.setPen(kWhite);
        p.setFont(ArtFont(13, true));
        const QRectF screen(c.x() - 15, c.y() - 24, 30, 40);
        const QString mark = icon == CardIcon::Phone       ? QStringLiteral("V")
                             : icon == CardIcon::PhoneStar ? QStringLiteral("G")
                             : icon == CardIcon::PhoneBolt ? QStringLiteral("K")
                                                           : QStringLiteral("i");
        p.drawText(screen, Qt::AlignCenter, mark);
        break;
      }
      case CardIcon::Key:
        KeyShape(p, c, kWhite);
        break;
      case CardIcon::Renew:
        RenewArrow(p, c, 22, kWhite);
        PhoneGlyph(p, QRectF(c.x() - 7, c.y() - 12, 14, 24), kWhite, bottom);
        break;
      case CardIcon::KeyRenew:
        RenewArrow(p, c, 26, kWhite);
        KeyShape(p, QPointF(c.x() - 2, c.y()), kWhite);
        break;
    }
  }});
}

}  // namespace

void PaintBuy(std::vector<Sheet>& out) {
  out.push_back({"Image/Buy/AliPay.png", PayOption(QStringLiteral("支付宝"), AliPayIcon)});
  out.push_back({"Image/Buy/WeChatPay.png", PayOption(QStringLiteral("微信支付"), WeChatPayIcon)});
  // The combo frame has no content and no fill, so only the border and the selected mark show.
  out.push_back({"Image/Buy/Combo.png", OptionFrames(150, 80, nullptr, false)});
  out.push_back({"Image/Buy/PayLogo.png", PayLogo()});
  // Two extra shades used only for the cards.
  const QColor deep(0x00, 0x5B, 0xC4);
  const QColor sky(0x3D, 0x9B, 0xFF);
  out.push_back({"Image/Buy/Card/VIP.png", Card(kBlueLight, kBlue, CardIcon::Phone)});
  out.push_back({"Image/Buy/Card/GVIP.png", Card(kBlue, deep, CardIcon::PhoneStar)});
  out.push_back({"Image/Buy/Card/KVIP.png", Card(sky, kBlueDark, CardIcon::PhoneBolt)});
  out.push_back({"Image/Buy/Card/IPhone.png", Card(kBlueDark, deep, CardIcon::PhoneApple)});
  out.push_back({"Image/Buy/Card/CDKEY.png", Card(kBlueLight, kBlueDark, CardIcon::Key)});
  out.push_back({"Image/Buy/Card/Renew.png", Card(sky, kBlue, CardIcon::Renew)});
  out.push_back({"Image/Buy/Card/CDKEYRenew.png", Card(kBlue, kBlueDark, CardIcon::KeyRenew)});
}

}  // namespace skinart
