// One phone's preview brought up to date on its download thread: the
// transfer (preview_download.h), then the picture for its tile
// (preview_picture.h). What is known of each preview file is kept between
// refreshes, so an unchanged or refused picture costs no download and no
// decode. The record lives as long as the process.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>

#include "base/cstring.h"

// The tile a preview is made for.
struct PreviewTile {
  QSize size;
  bool landscape = false;  // the picture is turned a quarter counter-clockwise
  int64_t shownKey = 0;    // QImage::cacheKey of the picture the tile shows, 0 for none
};

struct PreviewUpdate {
  bool report = false;  // false: nothing new for the window
  CString path;         // empty when the download failed or the picture was refused
  QImage picture;       // for the tile; null with an empty path
};

// Marks the update of the file at `path` as running; false while another
// runs, which leaves it alone.
bool BeginPreviewUpdate(const CString& path);
void EndPreviewUpdate(const CString& path);

// Between Begin and End: fetches `url` (empty when the screenshot failed)
// into `path` unless the picture there is still the server's, and makes the
// tile's picture when the picture changed or the tile does not show it. A
// refused picture is removed from `path` and remembered as refused.
PreviewUpdate UpdatePreview(const CString& url, const CString& path, const PreviewTile& tile);
