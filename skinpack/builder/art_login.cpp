// Login window images: the logo, the advertising picture, the service and
// WeChat icons.
#include <QLinearGradient>
#include <QPainterPath>
#include <QPen>

#include "art.h"

namespace skinart {
namespace {

using namespace palette;

QImage Logo() {
  // A white cloud with a small blue phone over it, then the name to its right.
  return StateStrip(155, 23, {[](QPainter& p, const QRectF& r) {
    CloudGlyph(p, QRectF(r.left() + 1, r.top() + 3, 26, 17), kWhite);
    PhoneGlyph(p, QRectF(r.left() + 10, r.top() + 8, 8, 13), kBlue, kWhite);
    p.setPen(kWhite);
    p.setFont(ArtFont(17, true));
    // The text starts at x 33, clear of the cloud's 26-pixel width plus its 1-pixel offset, and is
    // centred in the 23-pixel height.
    p.drawText(QRectF(r.left() + 33, r.top(), r.width() - 33, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("曜川云手机"));
  }});
}

// Phones floating over a cloud on a pale blue panel.
QImage Advertising() {
  return StateStrip(254, 273, {[](QPainter& p, const QRectF& r) {
    // A vertical gradient from mist at the top to pale blue at the bottom.
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, kBlueMist);
    sky.setColorAt(1, kBluePale);
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(r, 10, 10);
    p.setBrush(QColor(0xD6, 0xE8, 0xFD));
    p.drawEllipse(QPointF(206, 52), 30, 30);
    p.drawEllipse(QPointF(40, 196), 22, 22);
    // The cloud is drawn before the phones, so the phones overlay it.
    CloudGlyph(p, QRectF(36, 168, 184, 70), kWhite);
    PhoneGlyph(p, QRectF(62, 64, 58, 104), kBlueLight, kWhite);
    PhoneGlyph(p, QRectF(132, 46, 64, 116), kBlue, kWhite);
    p.setBrush(kBluePale);
    // A 3 x 3 grid of 10-pixel tiles on a 14-pixel pitch fills the larger phone's screen from x
    // 145 to 183.
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        p.drawRoundedRect(QRectF(145 + col * 14, 64 + row * 16, 10, 10), 3, 3);
      }
    }
    // Two short bars below the grid: a longer blue one, then a shorter pale one.
    p.setBrush(kBlueLight);
    p.drawRoundedRect(QRectF(145, 118, 38, 5), 2.5, 2.5);
    p.setBrush(kBluePale);
    p.drawRoundedRect(QRectF(145, 128, 26, 5), 2.5, 2.5);
    p.setPen(kBlue);
    p.setFont(ArtFont(18, true));
    // Two text lines, at y 212 and 240, are drawn over the lower part of the cloud.
    p.drawText(QRectF(r.left(), 212, r.width(), 28), Qt::AlignCenter, QStringLiteral("云端手机 随时在线"));
    p.setPen(kGrey);
    p.setFont(ArtFont(12));
    p.drawText(QRectF(r.left(), 240, r.width(), 20), Qt::AlignCenter, QStringLiteral("一台电脑  管理所有云手机"));
  }});
}

// Two speech bubbles in the brand blue.
QImage WeChat() {
  return StateStrip(31, 32, {[](QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(r.adjusted(0.5, 1, -0.5, 0));
    p.setBrush(kWhite);
    // A white bubble with a small tail; a smaller pale bubble overlaps its lower right, and each
    // bubble gets two blue dots.
    p.drawEllipse(QRectF(5, 8, 14, 11));
    QPainterPath tail;
    tail.moveTo(8, 17);
    tail.lineTo(7, 21);
    tail.lineTo(11, 18.5);
    p.drawPath(tail);
    p.setBrush(kBluePale);
    p.drawEllipse(QRectF(13, 13, 13, 10));
    p.setBrush(kBlue);
    for (const QPointF c : {QPointF(9.5, 12.5), QPointF(14.5, 12.5)}) p.drawEllipse(c, 1.2, 1.2);
    for (const QPointF c : {QPointF(17.3, 17.5), QPointF(21.7, 17.5)}) p.drawEllipse(c, 1.0, 1.0);
  }});
}

}  // namespace

void PaintLogin(std::vector<Sheet>& out) {
  out.push_back({"Image/Login/Advertising.png", Advertising()});
  // The same headset helper is used at 20 pixels in blue here and at 16 pixels in white for the
  // main window.
  out.push_back({"Image/Login/CustomerService.png", HeadsetIcon(20, kBlue)});
  out.push_back({"Image/Login/Logo.png", Logo()});
  out.push_back({"Image/Login/WeChat.png", WeChat()});
}

}  // namespace skinart
