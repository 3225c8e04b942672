// A phone's preview made ready for its tile on the worker that downloaded
// it, so the window's thread only swaps a tile-sized picture. A PNG is
// decoded a row at a time and averaged down as it goes, and a JPEG is
// decoded at a reduced scale, so a picture of tens of megapixels never lies
// whole in memory. Runs on any thread.
#pragma once

#include <QImage>
#include <QSize>
#include <string>

// The picture of the file at `path` stretched to `size`; with `turned`, a
// quarter turn counter-clockwise first, for a tile that lies on its side.
// A null image when the file is no PNG, JPEG or BMP, declares more than
// yc::kMaxImagePixels pixels, or cannot be decoded.
QImage MakeTilePicture(const std::string& path, QSize size, bool turned);
