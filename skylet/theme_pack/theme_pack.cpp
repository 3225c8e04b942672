// Build tool: packs the viewer's skin into one zip. The layouts and the
// theme come from the source tree; every image is drawn here in one flat
// palette, so the skin holds no art from elsewhere.
//
// theme_pack <resources folder> <output zip>
#include <minizip/zip.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// The flat palette the drawn images take their colours from; the caption fills are picked in
// place.
const QColor kBlue(0x00, 0x76, 0xF6);
const QColor kBlueDark(0x00, 0x5F, 0xC8);
const QColor kLine(0xDC, 0xE1, 0xE7);
const QColor kHover(0xE8, 0xF2, 0xFE);
const QColor kGreen(0x00, 0xBB, 0x96);
const QColor kRed(0xC6, 0x35, 0x35);
const QColor kGray(0x5C, 0x66, 0x73);

using Glyph = std::function<void(QPainter&, QColor)>;

// Outline pen with round caps and joins, 1.8 px wide unless told otherwise.
QPen Stroke(QColor c, double width = 1.8) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Glyphs drawn in a 24 x 24 box.
void Speaker(QPainter& p, QColor c) {
  // A filled speaker: a box from x 4 to 8 opening into a cone that reaches x 13, shared by both
  // volume glyphs.
  QPainterPath body;
  body.moveTo(4, 9);
  body.lineTo(8, 9);
  body.lineTo(13, 5);
  body.lineTo(13, 19);
  body.lineTo(8, 15);
  body.lineTo(4, 15);
  body.closeSubpath();
  p.setPen(Stroke(c, 1.5));
  p.setBrush(c);
  p.drawPath(body);
}
void VolumeUp(QPainter& p, QColor c) {
  Speaker(p, c);
  p.setPen(Stroke(c));
  // A plus sign centred at (19, 12), right of the speaker; VolumeDown keeps only its bar.
  p.drawLine(QPointF(16, 12), QPointF(22, 12));
  p.drawLine(QPointF(19, 9), QPointF(19, 15));
}
void VolumeDown(QPainter& p, QColor c) {
  Speaker(p, c);
  p.setPen(Stroke(c));
  p.drawLine(QPointF(16, 12), QPointF(22, 12));
}
void Rotate(QPainter& p, QColor c) {
  p.setPen(Stroke(c));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(8, 3, 9, 15), 2, 2);
  // Qt angles are in sixteenths of a degree: the arc starts at 200 degrees and sweeps 120
  // counter-clockwise, below the upright rectangle.
  p.drawArc(QRectF(3, 6, 18, 16), 200 * 16, 120 * 16);
  // Two strokes meeting at (19.5, 18), near where the arc ends, make its arrowhead.
  p.drawLine(QPointF(19.5, 18), QPointF(21, 14.5));
  p.drawLine(QPointF(19.5, 18), QPointF(16, 17));
}
void Clipboard(QPainter& p, QColor c) {
  p.setPen(Stroke(c));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(5, 5, 14, 16), 2, 2);
  p.setBrush(c);
  p.drawRoundedRect(QRectF(9, 3, 6, 4), 1, 1);
  p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
  p.drawLine(QPointF(8.5, 16), QPointF(13.5, 16));
}
void Camera(QPainter& p, QColor c) {
  p.setPen(Stroke(c));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
  p.drawEllipse(QPointF(12, 13.5), 3.8, 3.8);
  p.drawLine(QPointF(9, 7), QPointF(10.5, 4.5));
  p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
  p.drawLine(QPointF(13.5, 4.5), QPointF(15, 7));
}
void Folder(QPainter& p, QColor c) {
  QPainterPath f;
  f.moveTo(3, 6);
  f.lineTo(9, 6);
  f.lineTo(11, 8);
  f.lineTo(21, 8);
  f.lineTo(21, 19);
  f.lineTo(3, 19);
  f.closeSubpath();
  p.setPen(Stroke(c));
  p.setBrush(Qt::NoBrush);
  p.drawPath(f);
  p.drawLine(QPointF(3, 11), QPointF(21, 11));
}
void Restart(QPainter& p, QColor c) {
  p.setPen(Stroke(c));
  p.setBrush(Qt::NoBrush);
  // The arc from 120 degrees over 300 leaves a 60-degree gap at the top, where the vertical line
  // below reaches into the circle.
  p.drawArc(QRectF(4, 4, 16, 16), 120 * 16, 300 * 16);
  p.drawLine(QPointF(12, 2.5), QPointF(12, 11));
}
void Back(QPainter& p, QColor c) {
  QPainterPath t;
  t.moveTo(7, 12);
  t.lineTo(17, 6);
  t.lineTo(17, 18);
  t.closeSubpath();
  p.setPen(Stroke(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawPath(t);
}
void Home(QPainter& p, QColor c) {
  p.setPen(Stroke(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(12, 12), 6, 6);
}
void Menu(QPainter& p, QColor c) {
  p.setPen(Stroke(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(6.5, 6.5, 11, 11), 1.5, 1.5);
}

// An image of width x height on a transparent ground, drawn antialiased.
QImage Drawn(int width, int height, const std::function<void(QPainter&)>& draw) {
  // A new QImage's pixels are undefined, so the fill gives every image a transparent ground before
  // drawing.
  QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  return img;
}

// A white side button (42 x 30) with a blue glyph; hot: light blue.
QImage SideButton(const Glyph& glyph, bool hot) {
  return Drawn(42, 30, [&](QPainter& p) {
    p.setPen(QPen(hot ? kBlue : kLine, 1));
    p.setBrush(hot ? kHover : QColor(Qt::white));
    // Half-pixel offsets put the 1 px border on pixel centres, so it is drawn crisp inside the 42
    // x 30 image.
    p.drawRoundedRect(QRectF(0.5, 0.5, 41, 29), 4, 4);
    // Centres the 24 x 24 glyph: (42 - 24) / 2 = 9 across, (30 - 24) / 2 = 3 down.
    p.translate(9, 3);
    // At rest the glyph is gray, dark blue when hot.
    glyph(p, hot ? kBlueDark : kGray);
  });
}

// A round key button (30 x 30): blue disc, white glyph; hot: darker.
QImage KeyButton(const Glyph& glyph, bool hot) {
  return Drawn(30, 30, [&](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(hot ? kBlueDark : kBlue);
    p.drawEllipse(QRectF(1, 1, 28, 28));
    p.translate(3, 3);
    glyph(p, Qt::white);
  });
}

QImage ControlState() {
  return Drawn(16, 16, [](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(3, 1, 10, 14), 2, 2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 12.5), 1.2, 1.2);
  });
}

QImage Wifi(QColor c, int bars) {
  return Drawn(20, 16, [&](QPainter& p) {
    p.setBrush(Qt::NoBrush);
    // Three arcs of radius 4, 8 and 12 about (10, 14), each from 45 to 135 degrees; the first
    // `bars` take the colour and the rest the line gray, so 1 lights only the inner arc.
    for (int i = 0; i < 3; ++i) {
      p.setPen(Stroke(i < bars ? c : kLine, 1.8));
      double r = 4 + i * 4;
      p.drawArc(QRectF(10 - r, 14 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(10, 13.5), 1.6, 1.6);
  });
}

enum class Caption { Min, Max, Restore, Close };
enum class State { Normal, Hot, Pushed };

QImage CaptionButton(Caption kind, State state) {
  return Drawn(30, 30, [&](QPainter& p) {
    // Normal buttons leave the ground transparent; hot and pushed ones fill the whole 30 x 30, red
    // for close, light gray for the rest.
    if (state != State::Normal) {
      QColor bk = kind == Caption::Close ? QColor(0xE8, 0x4C, 0x4C) : QColor(0xE4, 0xE7, 0xEB);
      // darker(112) divides the colour's value by 1.12, so pushed reads a shade deeper than hot.
      if (state == State::Pushed) bk = bk.darker(112);
      p.fillRect(QRect(0, 0, 30, 30), bk);
    }
    // Only a filled close button turns its cross white, to stand out on the red.
    QColor ink = kind == Caption::Close && state != State::Normal ? QColor(Qt::white) : kGray;
    p.setPen(Stroke(ink, 1.4));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
      case Caption::Min: p.drawLine(QPointF(10, 15.5), QPointF(20, 15.5)); break;
      case Caption::Max: p.drawRect(QRectF(10.5, 10.5, 9, 9)); break;
      case Caption::Restore:
        p.drawRect(QRectF(10.5, 12.5, 7, 7));
        p.drawLine(QPointF(12.5, 10.5), QPointF(19.5, 10.5));
        p.drawLine(QPointF(19.5, 10.5), QPointF(19.5, 17.5));
        break;
      case Caption::Close:
        p.drawLine(QPointF(10.5, 10.5), QPointF(19.5, 19.5));
        p.drawLine(QPointF(19.5, 10.5), QPointF(10.5, 19.5));
        break;
    }
  });
}

// The message box's close button, white on its blue title row.
QImage TitleRowClose(State state) {
  return Drawn(36, 36, [&](QPainter& p) {
    // At rest it stays transparent over the title row's own blue; hot fills dark blue, pushed that
    // blue with its value divided by 1.15.
    if (state != State::Normal) p.fillRect(QRect(0, 0, 36, 36), state == State::Hot ? kBlueDark : kBlueDark.darker(115));
    p.setPen(Stroke(Qt::white, 1.6));
    p.drawLine(QPointF(13.5, 13.5), QPointF(22.5, 22.5));
    p.drawLine(QPointF(22.5, 13.5), QPointF(13.5, 22.5));
  });
}

// Adds one deflated entry; false when it cannot be opened, written or closed.
bool AddFile(zipFile zip, const std::string& name, const std::string& bytes) {
  zip_fileinfo info{};
  // Bit 11: the name is UTF-8.
  if (zipOpenNewFileInZip4(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                           Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                           1 << 11) != ZIP_OK)
    return false;
  // The entry is closed whether or not the write succeeded, and both results count.
  bool ok = zipWriteInFileInZip(zip, bytes.data(), unsigned(bytes.size())) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

bool AddPng(zipFile zip, const std::string& name, const QImage& img) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return AddFile(zip, name, bytes.toStdString());
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly two arguments; anything else prints the usage and exits with 2.
  if (argc != 3) {
    std::fprintf(stderr, "usage: theme_pack <resources folder> <output zip>\n");
    return 2;
  }
  // Set before the application exists, so the offscreen platform is used and no display is needed
  // to draw.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  namespace fs = std::filesystem;
  const fs::path source = argv[1];
  // Everything goes to a neighbouring .tmp file, renamed over the output only at the end, so a
  // failed run leaves no half-written zip at the output path.
  const std::string temp = std::string(argv[2]) + ".tmp";
  zipFile zip = zipOpen(temp.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return 1;
  bool ok = true;

  // Each regular file under the resources folder, recursively, is stored under "resources/" with
  // its relative path in forward slashes, so layouts/a.xml becomes resources/layouts/a.xml.
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // &= keeps going after a failure but remembers it, so main still fails at the end.
    ok &= AddFile(zip, "resources/" + fs::relative(entry.path(), source).generic_string(), bytes.str());
  }

  const std::string skylet = "resources/themes/default/Skylet/";
  struct Side {
    const char* name;
    Glyph glyph;
  } side[] = {{"2-音量+", VolumeUp},   {"2-音量-", VolumeDown},    {"2-横竖屏", Rotate}, {"2-剪贴板", Clipboard},
              {"2-截图", Camera},      {"2-截图目录", Folder},     {"2-重启", Restart}};
  // Each button as it stands and, under "…2", as it looks hot.
  auto addButton = [&](const Side& s, QImage (*button)(const Glyph&, bool)) {
    // The button drawer is passed in, so side and key buttons share one naming: plain, and with 2
    // appended for hot.
    ok &= AddPng(zip, skylet + s.name + ".png", button(s.glyph, false));
    ok &= AddPng(zip, skylet + s.name + "2.png", button(s.glyph, true));
  };
  for (const auto& s : side) addButton(s, SideButton);
  Side keys[] = {{"3-返回", Back}, {"3-首页", Home}, {"3-切换", Menu}};
  for (const auto& k : keys) addButton(k, KeyButton);
  ok &= AddPng(zip, skylet + "1-控制.png", ControlState());
  // The two network images: green with all three arcs lit, red with only the inner one.
  ok &= AddPng(zip, skylet + "1-wifi快.png", Wifi(kGreen, 3));
  ok &= AddPng(zip, skylet + "1-wifi慢.png", Wifi(kRed, 1));

  const std::string caption = "resources/themes/default/public/caption/";
  const std::pair<Caption, const char*> kinds[] = {
      {Caption::Min, "min"}, {Caption::Max, "max"}, {Caption::Restore, "restore"}, {Caption::Close, "close"}};
  for (const auto& [kind, name] : kinds) {
    ok &= AddPng(zip, caption + name + ".png", CaptionButton(kind, State::Normal));
    ok &= AddPng(zip, caption + name + "_hot.png", CaptionButton(kind, State::Hot));
    ok &= AddPng(zip, caption + name + "_pushed.png", CaptionButton(kind, State::Pushed));
  }

  const std::string msgbox = "resources/themes/default/msgbox/";
  ok &= AddPng(zip, msgbox + "close.png", TitleRowClose(State::Normal));
  ok &= AddPng(zip, msgbox + "close_hot.png", TitleRowClose(State::Hot));
  ok &= AddPng(zip, msgbox + "close_pushed.png", TitleRowClose(State::Pushed));

  // Closing the archive writes its central directory, so its result counts like any entry's.
  ok &= zipClose(zip, nullptr) == ZIP_OK;
  if (!ok) {
    // On any failure the temporary is removed and the output is left as it was.
    fs::remove(temp);
    return 1;
  }
  fs::rename(temp, argv[2]);
  return 0;
}
