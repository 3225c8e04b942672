#include "uicore/image_cache.h"

#include "base/image_header.h"

namespace uicore {

QString ImageCache::Key(const QString& path) {
  QString k = path.trimmed();
  k.replace('\\', '/');
  return IsAbsolutePath(k) ? k : k.toLower();
}

const QImage* ImageCache::Get(const QString& path) {
  if (path.trimmed().isEmpty() || !files_) return nullptr;
  QString key = Key(path);
  auto it = images_.find(key);
  if (it != images_.end()) return &it->second;
  std::string bytes;
  // Pictures come from the service too (previews, QR codes): one whose
  // header declares more pixels than may be decoded is never decoded here,
  // on the UI thread.
  if (!files_->Read(path.trimmed(), bytes) || !yc::IsDecodableImage(bytes)) return nullptr;
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
    return nullptr;
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return &images_.emplace(key, std::move(image)).first->second;
}

void ImageCache::Remove(const QString& path) { images_.erase(Key(path)); }

ImageCache& SharedImages() {
  static ImageCache* cache = new ImageCache;
  return *cache;
}

}  // namespace uicore
