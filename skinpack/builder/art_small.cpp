// The smaller families: the portrait button of the personal centre, the menu
// background and the tree's folder buttons.
#include <QPainterPath>
#include <QPen>

#include "art.h"

namespace skinart {
namespace {

using namespace palette;

// normal: the default portrait; hot: dimmed with a camera and a caption.
QImage ModifyPortrait() {
  auto state = [](bool hot) {
    return [=](QPainter& p, const QRectF& r) {
      QPainterPath disc;
      disc.addEllipse(r.adjusted(1, 1, -1, -1));
      p.setClipPath(disc, Qt::IntersectClip);
      p.setPen(Qt::NoPen);
      p.setBrush(kBluePale);
      p.drawEllipse(r.adjusted(1, 1, -1, -1));
      p.setBrush(kBlueLight);
      p.drawEllipse(QPointF(r.center().x(), r.top() + 34), 15, 15);
      p.drawEllipse(QRectF(r.left() + 16, r.top() + 54, 56, 48));
      if (!hot) return;
      p.setBrush(QColor(0, 0x3B, 0x7B, 140));
      p.drawRect(r);
      const QRectF camera(r.center().x() - 12, r.top() + 22, 24, 18);
      RoundedBox(p, camera, 4, kWhite);
      p.setBrush(kBlueDark);
      p.drawEllipse(camera.center(), 5, 5);
      p.setPen(kWhite);
      p.setFont(ArtFont(13));
      p.drawText(QRectF(r.left(), r.top() + 46, r.width(), 22), Qt::AlignCenter, QStringLiteral("修改头像"));
    };
  };
  return StateStrip(88, 88, {state(false), state(true)});
}

// The menu draws its frame from the middle 38 x 18 of this picture: a grey
// gutter for the item marks on the left, white elsewhere.
QImage MenuBackground() {
  return StateStrip(50, 30, {[](QPainter& p, const QRectF& r) {
    const QRectF body(6, 6, 38, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    p.drawRect(body);
    p.setBrush(QColor(0xF5, 0xF7, 0xFA));
    p.drawRect(QRectF(body.left() + 2, body.top() + 2, 22, body.height() - 4));
    p.setBrush(QColor(0xE4, 0xE7, 0xED));
    p.drawRect(QRectF(body.left() + 24, body.top() + 2, 1, body.height() - 4));
  }});
}

// A chevron pointing right (collapsed) or down (expanded); grey, blue when hot.
QImage FolderButton(bool expanded) {
  auto chevron = [=](const QColor& color) {
    return [=](QPainter& p, const QRectF& r) {
      p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      const QPointF c = r.center();
      if (expanded) {
        p.drawLine(c + QPointF(-4, -2), c + QPointF(0, 2));
        p.drawLine(c + QPointF(0, 2), c + QPointF(4, -2));
      } else {
        p.drawLine(c + QPointF(-2, -4), c + QPointF(2, 0));
        p.drawLine(c + QPointF(2, 0), c + QPointF(-2, 4));
      }
    };
  };
  return StateStrip(16, 16, {chevron(kGrey), chevron(kBlue)});
}

}  // namespace

void PaintSmallFamilies(std::vector<Sheet>& out) {
  out.push_back({"Image/PersonalCenter/ModifyPortrait.png", ModifyPortrait()});
  out.push_back({"menu/menu_bk.png", MenuBackground()});
  // The tree's folder button is selected while its node is collapsed: the
  // selected image (a) points right, the normal one (b) down.
  out.push_back({"common1/treeview_a.png", FolderButton(false)});
  out.push_back({"common1/treeview_b.png", FolderButton(true)});
}

}  // namespace skinart
