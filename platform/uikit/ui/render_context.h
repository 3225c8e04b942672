// What a control paints into: the window's back buffer, 32 bits a pixel
// (bytes B, G, R, A), top-down, rows of GetWidth() pixels, in window client
// coordinates. Decoration goes through the painter; a control may also write
// pixels directly.
#pragma once

#include <cstdint>

class QPainter;

namespace ui {

class IRenderContext {
 public:
  virtual ~IRenderContext() = default;
  virtual QPainter& GetPainter() = 0;
  virtual uint8_t* GetBits() = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
};

}  // namespace ui
