// Where a kit's skin files come from: a zip archive held in memory (the
// usual case: a resource embedded in a binary) or a folder of loose files.
// Absolute paths are always read from the file system, so a window can show
// an image that a worker downloaded.
#pragma once

#include <QString>
#include <string>

#include "uicore/zip_archive.h"

namespace uicore {

class SkinFiles {
 public:
  // Folder of loose files, used for relative paths when no zip is set.
  void SetFolder(const QString& folder);
  const QString& Folder() const { return folder_; }

  // Copies the bytes; false when they are not a zip.
  bool SetZip(const void* data, size_t size);
  // Looks the zip up in the resource registry and opens it; false when the
  // resource is missing, empty or not a zip.
  bool SetZipResource(const std::string& module, const std::string& type, const std::string& name);
  bool HasZip() const { return zip_.IsOpen(); }
  void Clear();

  // Relative paths use "/" or "\" and are looked up in the zip, or in the
  // folder when there is no zip. False when the file is not found.
  bool Read(const QString& path, std::string& out) const;
  bool Exists(const QString& path) const;

 private:
  QString folder_;
  ZipArchive zip_;
};

// The process-wide skin of the DuiLib-style kit (and the default of the other).
SkinFiles& SharedSkin();

bool IsAbsolutePath(const QString& path);

}  // namespace uicore
