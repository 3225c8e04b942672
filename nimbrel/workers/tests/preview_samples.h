// Phone screens for the preview tests: two colours, one above the other, so
// a picture shows where its top went.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <string>

inline const QColor kTopColour(200, 40, 40);
inline const QColor kBottomColour(40, 40, 200);

inline QImage TwoHalves(int width, int height, QColor top = kTopColour, QColor bottom = kBottomColour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(bottom);
  for (int y = 0; y < height / 2; ++y)
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, top);
  return image;
}

inline std::string Encoded(const QImage& image, const char* format = "PNG", int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return std::string(bytes.constData(), size_t(bytes.size()));
}

// True when the colours differ by at most `tolerance` in each channel.
inline bool Near(QColor a, QColor b, int tolerance = 2) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}
