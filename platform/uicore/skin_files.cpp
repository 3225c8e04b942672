/*
 * Resolves skin paths to bytes. Paths starting with a slash are read from disk, others from the
 * open zip if there is one, otherwise from the folder. Backslashes become slashes first, and the
 * zip may be opened from raw bytes or from a registered resource.
 */
#include "uicore/skin_files.h"

#include <QFile>

#include "uicore/resource_registry.h"

namespace uicore {

bool IsAbsolutePath(const QString& path) { return path.startsWith('/'); }

void SkinFiles::SetFolder(const QString& folder) {
  folder_ = folder;
  folder_.replace('\\', '/');
  // A trailing slash lets relative names be appended directly.
  if (!folder_.isEmpty() && !folder_.endsWith('/')) folder_ += '/';
}

bool SkinFiles::SetZip(const void* data, size_t size) { return zip_.Open(data, size); }

bool SkinFiles::SetZipResource(const std::string& module, const std::string& type, const std::string& name) {
  ResourceBytes bytes = FindResource(module, type, name);
  // A missing resource fails before the open zip is touched.
  if (bytes.empty()) return false;
  return zip_.Open(bytes.data, bytes.size);
}

void SkinFiles::Clear() {
  zip_.Close();
  folder_.clear();
}

static bool ReadDiskFile(const QString& path, std::string& out) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  QByteArray bytes = f.readAll();
  out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
  return true;
}

bool SkinFiles::Read(const QString& path, std::string& out) const {
  // out is cleared first, so a disk read that fails leaves it empty.
  out.clear();
  if (path.isEmpty()) return false;
  QString p = path;
  p.replace('\\', '/');
  if (IsAbsolutePath(p)) return ReadDiskFile(p, out);
  // With a zip open, relative paths are never looked up in the folder.
  if (zip_.IsOpen()) return zip_.Read(p.toStdString(), out);
  return ReadDiskFile(folder_ + p, out);
}

bool SkinFiles::Exists(const QString& path) const {
  QString p = path;
  p.replace('\\', '/');
  if (IsAbsolutePath(p)) return QFile::exists(p);
  if (zip_.IsOpen()) return zip_.Contains(p.toStdString());
  return QFile::exists(folder_ + p);
}

SkinFiles& SharedSkin() {
  static SkinFiles* skin = new SkinFiles;
  return *skin;
}

}  // namespace uicore
