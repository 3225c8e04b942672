// Decoded images by path. Relative paths come from a SkinFiles source,
// absolute ones from the file system; Remove drops one entry so that a file
// rewritten on disk is read afresh the next time it is drawn.
#pragma once

#include <QImage>
#include <QString>
#include <unordered_map>

#include "uicore/skin_files.h"

namespace uicore {

class ImageCache {
 public:
  explicit ImageCache(const SkinFiles* files = &SharedSkin()) : files_(files) {}
  void SetFiles(const SkinFiles* files) { files_ = files; }

  // Null when the file is missing, not an image, or not one that may be
  // decoded (yc::IsDecodableImage). Misses are not kept.
  const QImage* Get(const QString& path);
  void Remove(const QString& path);
  void Clear() { images_.clear(); }
  size_t Size() const { return images_.size(); }

 private:
  static QString Key(const QString& path);
  const SkinFiles* files_;
  std::unordered_map<QString, QImage> images_;
};

// The cache shared by every window of the process (the UI thread only).
ImageCache& SharedImages();

}  // namespace uicore
