// Saving an image under a path whose extension names its type.
#pragma once

#include <QImage>
#include <string>

namespace uk {

// GIF through giflib (Qt here reads GIF but cannot write it), every other
// type through Qt's writers; false for an unknown type or a failed write.
bool SaveImage(const QImage& image, const std::string& path);

}  // namespace uk
