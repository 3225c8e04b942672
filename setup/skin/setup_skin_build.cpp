// setupskinbuild: draws the installer's or the uninstaller's images and packs
// them with the layout files given into that program's skin archive, or
// draws the client's icon that the installed launchers show.
//   setupskinbuild rosetup|uninstall <archive.zip> <layout.xml>...
//   setupskinbuild icon <icon.png>
// The archive is written beside its final name and renamed into place.
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string_view>

#include "art.h"
#include "zip_writer.h"

namespace fs = std::filesystem;
using namespace skinart;

namespace {

// The brand blue and its hot and pushed shades fill the three button states and checked boxes; the
// grey is the empty progress track.
const QColor kBrand{0x00, 0x65, 0xE2};
const QColor kBrandHot{0x1F, 0x80, 0xF8};
const QColor kBrandPushed{0x00, 0x52, 0xB8};
const QColor kGreyLine{0xD8, 0xE0, 0xE5};

QPen Stroke(const QColor& color, qreal width) { return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A button of three states (normal, hot, pushed) with a text on it.
QImage TextButton(int w, int h, const QString& text, bool outlined, int fontSize) {
  // One painter per state, built from its fill colour and handed to StateStrip in the order
  // normal, hot, pushed.
  auto state = [&](const QColor& fill) {
    return [=](QPainter& p, const QRectF& r) {
      // Half a pixel in keeps the antialiased border inside the cell; radius h/2 makes the ends
      // fully round, 25 for a 50-pixel button.
      const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
      if (outlined) RoundedBox(p, box, h / 2.0, Qt::white, fill);
      else RoundedBox(p, box, h / 2.0, fill);
      p.setPen(outlined ? fill : Qt::white);
      p.setFont(ArtFont(fontSize));
      p.drawText(r, Qt::AlignCenter, text);
    };
  };
  return StateStrip(w, h, {state(kBrand), state(kBrandHot), state(kBrandPushed)});
}

// Caption buttons: a glyph on the window's picture, lit when hot.
QImage CaptionButton(int w, int h, const QColor& ink, bool close) {
  // alpha is the opacity of the white plate behind the glyph: 0 leaves the picture bare when
  // normal, 60 when hot, 110 when pushed.
  auto state = [=](int alpha) {
    return [=](QPainter& p, const QRectF& r) {
      if (alpha) RoundedBox(p, r.adjusted(2, 2, -2, -2), 3, QColor(255, 255, 255, alpha));
      p.setPen(Stroke(ink, 1.6));
      const QPointF c = r.center();
      // Close is a cross spanning 10 by 10 pixels about the centre; minimise is a 12-pixel line
      // half a pixel below it.
      if (close) {
        p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        p.drawLine(c + QPointF(5, -5), c + QPointF(-5, 5));
      } else {
        p.drawLine(c + QPointF(-6, 0.5), c + QPointF(6, 0.5));
      }
    };
  };
  return StateStrip(w, h, {state(0), state(60), state(110)});
}

// normal, hot, selected, selected and hot
QImage CheckStrip() {
  // The border colour shows only on unchecked boxes, grey normally and brand blue when hot;
  // checked boxes are filled brand blue with a white mark.
  auto box = [](const QColor& border, bool checked) {
    return [=](QPainter& p, const QRectF& r) {
      const QRectF b = r.adjusted(1, 1, -1, -1);
      RoundedBox(p, b, 2.5, checked ? kBrand : Qt::white, checked ? kBrand : border);
      if (checked) CheckMark(p, b.adjusted(1, 1, -1, -1), Qt::white, 1.6);
    };
  };
  return StateStrip(15, 15, {box(QColor(0xB0, 0xB8, 0xC4), false), box(kBrand, false), box(kBrand, true),
                             box(kBrandHot, true)});
}

QImage Exclamation() {
  // An orange disc 34 pixels across with a 4 by 15 bar and a 5-pixel dot, both centred on x = 18.
  QImage image = Canvas(36, 36);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xA2, 0x00));
  p.drawEllipse(QRectF(1, 1, 34, 34));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(16, 7, 4, 15), 2, 2);
  p.drawEllipse(QRectF(15.5, 25, 5, 5));
  return image;
}

QImage ProgressBar(const QColor& color) {
  // Drawn twice in PaintShared, grey for the progress background and brand blue for the
  // foreground; radius 3 rounds the 6-pixel height fully.
  QImage image = Canvas(500, 6);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  RoundedBox(p, QRectF(0, 0, 500, 6), 3, color);
  return image;
}

// The window's picture: a blue sky with phones and a cloud over a white
// lower part, with the headline of the page.
QImage Backdrop(int w, int h, int pictureHeight, const QString& headline, const QString& subline) {
  // The white fill shows only below pictureHeight; the sky gradient runs diagonally from the top
  // left to the bottom right of the picture part.
  QImage image = Canvas(w, h);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.fillRect(QRectF(0, 0, w, h), Qt::white);
  QLinearGradient sky(0, 0, w, pictureHeight);
  sky.setColorAt(0, QColor(0x1E, 0x7B, 0xF0));
  sky.setColorAt(1, QColor(0x00, 0x4F, 0xC4));
  p.fillRect(QRectF(0, 0, w, pictureHeight), sky);
  CloudGlyph(p, QRectF(w - 190, 36, 150, 80), QColor(255, 255, 255, 60));
  CloudGlyph(p, QRectF(30, pictureHeight - 90, 110, 60), QColor(255, 255, 255, 40));
  // Phones 52 pixels apart, the middle one 14 lower; for w = 580 they sit at x = 330, 382 and 434.
  for (int i = 0; i < 3; ++i)
    PhoneGlyph(p, QRectF(w - 250 + i * 52, pictureHeight - 130 + (i % 2) * 14, 44, 84), QColor(255, 255, 255, 220),
               QColor(0x5A, 0xA5, 0xFF));
  p.setPen(Qt::white);
  p.setFont(ArtFont(30, true));
  p.drawText(QRectF(40, 60, w - 80, 44), Qt::AlignLeft | Qt::AlignVCenter, headline);
  p.setFont(ArtFont(15));
  p.setPen(QColor(255, 255, 255, 210));
  p.drawText(QRectF(42, 108, w - 80, 26), Qt::AlignLeft | Qt::AlignVCenter, subline);
  return image;
}

// Images both programs use, keyed by their path inside the archive; Check15 and Checkbox are the
// same strip under two names.
void PaintShared(std::map<std::string, QImage>& out) {
  out["Image/BtnMin.png"] = CaptionButton(25, 27, Qt::white, false);
  out["Image/BtnMinGray.png"] = CaptionButton(25, 27, QColor(0x65, 0x65, 0x65), false);
  out["Image/BtnClose.png"] = CaptionButton(25, 27, Qt::white, true);
  out["Image/BtnClose23.png"] = CaptionButton(23, 23, Qt::white, true);
  out["Image/BtnQuickSetup.png"] = TextButton(200, 50, QStringLiteral("立即安装"), false, 20);
  out["Image/BtnChangeDir.png"] = TextButton(90, 30, QStringLiteral("更改目录"), true, 13);
  out["Image/BtnCompleteSetup.png"] = TextButton(140, 45, QStringLiteral("完成安装"), false, 17);
  out["Image/BtnUserManual.png"] = TextButton(140, 45, QStringLiteral("使用教程"), true, 17);
  out["Image/BtnExperience.png"] = TextButton(140, 45, QStringLiteral("立即体验"), false, 17);
  out["Image/BtnSetup.png"] = TextButton(92, 32, QStringLiteral("立即安装"), false, 14);
  out["Image/BtnBackHomepage.png"] = TextButton(92, 32, QStringLiteral("返回"), true, 14);
  out["Image/Check15.png"] = CheckStrip();
  out["Image/Checkbox.png"] = CheckStrip();
  out["Image/Exclamation.png"] = Exclamation();
  out["Image/ProgBk.png"] = ProgressBar(kGreyLine);
  out["Image/ProgFore.png"] = ProgressBar(kBrand);
}

void PaintRoSetup(std::map<std::string, QImage>& out) {
  PaintShared(out);
  // Only the top 250 of the 400 pixels are picture, leaving a 150-pixel white lower part.
  out["Image/MainWndFirstPage.png"] =
      Backdrop(580, 400, 250, QStringLiteral("曜川云手机"), QStringLiteral("云端手机，随时随地在电脑上使用"));
  out["Image/MainWndFinishPage.png"] =
      Backdrop(580, 400, 250, QStringLiteral("安装完成"), QStringLiteral("曜川云手机已准备就绪"));
}

void PaintUninstall(std::map<std::string, QImage>& out) {
  // Adds the uninstaller's own keys; its pictures fill all 317 pixels, so they have no white part,
  // and BtnOK carries no text.
  PaintShared(out);
  out["Image/BtnUninstall.png"] = TextButton(90, 32, QStringLiteral("卸载"), true, 14);
  out["Image/BtnContent.png"] = TextButton(90, 32, QStringLiteral("联系客服"), false, 14);
  out["Image/BtnOK.png"] = TextButton(90, 32, QString(), false, 14);
  out["Image/MainWndHomePage.png"] =
      Backdrop(580, 317, 317, QStringLiteral("卸载曜川云手机"), QStringLiteral("确定要卸载吗？卸载后将无法使用云手机"));
  out["Image/MainWndUninstallPage.png"] =
      Backdrop(580, 317, 317, QStringLiteral("正在卸载"), QStringLiteral("请稍候，正在删除程序文件"));
  out["Image/MainWndFinishPage.png"] =
      Backdrop(580, 317, 317, QStringLiteral("卸载完成"), QStringLiteral("感谢您使用曜川云手机"));
  out["Image/MainWndUnfinishedPage.png"] =
      Backdrop(580, 317, 317, QStringLiteral("卸载未完成"), QStringLiteral("曜川云手机仍有内容留在电脑上，请查看提示"));
}

// The client's icon, as its launchers show it: the logo's cloud and phone
// on a tile of the brand's blue.
QImage ClientIcon() {
  // A 60-pixel tile inset 2 pixels on a 64-pixel canvas, the phone in brand blue and white against
  // the white cloud.
  QImage image = Canvas(64, 64);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  RoundedBox(p, QRectF(2, 2, 60, 60), 14, kBrand);
  CloudGlyph(p, QRectF(8, 14, 48, 32), Qt::white);
  PhoneGlyph(p, QRectF(25, 24, 15, 25), kBrand, Qt::white);
  return image;
}

}  // namespace

// Checked before Qt starts: icon takes exactly one path, the skin families an archive and at least
// one layout; anything else exits with 2.
int main(int argc, char** argv) {
  const std::string_view family = argc > 1 ? argv[1] : "";
  const bool icon = family == "icon" && argc == 3;
  if (!icon && (argc < 4 || (family != "rosetup" && family != "uninstall"))) {
    std::fprintf(stderr, "usage: setupskinbuild rosetup|uninstall <archive.zip> <layout.xml>...\n"
                         "       setupskinbuild icon <icon.png>\n");
    return 2;
  }
  // Must be set before QGuiApplication is made, so the painting and fonts work without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (icon) {
    const std::string png = PngBytes(ClientIcon());
    // The icon goes to name.part and is renamed over the target only once written and closed, so a
    // failed write leaves the target as it was.
    const fs::path out = argv[2], partial = out.string() + ".part";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    bool ok = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose runs even after a short write, and its own failure counts, since buffered data can
    // fail to reach the file at close.
    ok = file && std::fclose(file) == 0 && ok;
    std::error_code error;
    if (ok) fs::rename(partial, out, error);
    if (!ok || error) {
      std::fprintf(stderr, "setupskinbuild: cannot write %s\n", out.c_str());
      return 1;
    }
    return 0;
  }
  std::map<std::string, QImage> images;
  // Anything but rosetup here is uninstall, since the check above allows no third family.
  if (family == "rosetup") PaintRoSetup(images);
  else PaintUninstall(images);

  ZipEntries entries;
  // Layout files go to the archive root under their bare names, e.g. /src/skin/MainWnd.xml becomes
  // MainWnd.xml.
  for (int i = 3; i < argc; ++i) entries.emplace_back(fs::path(argv[i]).filename().string(), ReadBytes(argv[i]));
  // An explicit Image/ directory entry comes before the images, which the map yields in sorted key
  // order.
  entries.emplace_back("Image/", std::string());
  for (const auto& [name, image] : images) entries.emplace_back(name, PngBytes(image));
  const fs::path archive = argv[2];
  if (!WriteZipInPlace(archive, entries)) {
    std::fprintf(stderr, "setupskinbuild: cannot write %s\n", archive.c_str());
    return 1;
  }
  return 0;
}
