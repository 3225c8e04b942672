// Text drawn onto image files, and the wait that keeps events flowing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include "system/uk_system.h"
#include "temp_dir.h"

namespace {

// Both edges count: QRect's bottom() and right() are top + height - 1 and left + width - 1.
int CountPixels(const QImage& image, const QRect& area, bool (*wanted)(QRgb)) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (wanted(image.pixel(x, y))) ++count;
  return count;
}

// Loose thresholds, so that antialiased pixels which are mostly red still count.
bool Red(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
bool NotWhite(QRgb p) { return p != qRgb(255, 255, 255); }

TEST(DrawText, ChineseTextIsDrawnOpaqueInTheColourBelowItsCorner) {
  yctest::TempDir dir;
  QImage white(200, 100, QImage::Format_RGB32);
  white.fill(Qt::white);
  ASSERT_TRUE(white.save(QString::fromStdString(dir.file("white.png"))));
  const CString source = CString::FromUtf8(dir.file("white.png"));
  const CString target = CString::FromUtf8(dir.file("drawn.png"));

  // The colour is 0x00BBGGRR, so 0x0000FF is red.
  ASSERT_EQ(UK_DrawText(source, target, u"中文", CPoint(20, 30), u"Noto Sans CJK SC", 32, 0x0000FF), 1);
  const QImage drawn(QString::fromStdString(dir.file("drawn.png")));
  ASSERT_EQ(drawn.size(), QSize(200, 100));
  // Two 32-pixel glyphs to the right of and below (20, 30).
  EXPECT_GT(CountPixels(drawn, QRect(20, 30, 70, 40), Red), 100);
  // Rows 0..27 stay white: nothing is drawn above the corner, apart from a 2-pixel allowance.
  EXPECT_EQ(CountPixels(drawn, QRect(0, 0, 200, 28), NotWhite), 0);
  // Columns 0..17 stay white in the same way.
  EXPECT_EQ(CountPixels(drawn, QRect(0, 0, 18, 100), NotWhite), 0);

  const struct {
    CString source, target;
    int size;
  } failures[] = {{CString::FromUtf8(dir.file("missing.png")), target, 20},
                  {source, CString::FromUtf8(dir.file("no/such/folder/x.png")), 20},
                  {source, target, 0}};
  // Each case must fail: a missing source, a target folder that does not exist (and is not made)
  // and a pixel size of 0.
  for (const auto& f : failures) EXPECT_EQ(UK_DrawText(f.source, f.target, u"x", CPoint(), u"Sans", f.size, 0), 0);
}

TEST(Sleep, WaitsTheTimeAndRunsTheThreadsEvents) {
  QElapsedTimer clock;
  clock.start();
  // There is no QCoreApplication yet here, so the call simply waits.
  UK_Sleep(120);
  EXPECT_GE(clock.elapsed(), 120);

  int argc = 1;
  char name[] = "utilkit_tests";
  char* argv[] = {name, nullptr};
  // Created only after the first wait, so that both cases are covered in one test.
  QCoreApplication app(argc, argv);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  clock.restart();
  UK_Sleep(200);
  EXPECT_GE(clock.elapsed(), 200);
  // A 20 ms timer over 200 ms fires about 10 times. At least 3 ticks, with slack, shows that
  // events ran during the wait.
  EXPECT_GE(ticks, 3);
}

}  // namespace
