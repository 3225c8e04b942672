/*
 * Builds test inputs as byte strings: MakeZip writes each (name, bytes) entry, deflated at level
 * 6, into a zip in a temporary directory and returns that file's bytes, and MakePng encodes a
 * one-colour ARGB image as PNG in memory.
 */
#include "zip_fixture.h"

#include <zip.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "temp_dir.h"

namespace uitest {

std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  yctest::TempDir dir;
  std::string path = dir.file("t.zip");
  zipFile z = zipOpen64(path.c_str(), 0);
  for (const auto& [name, bytes] : entries) {
    zip_fileinfo info{};
    zipOpenNewFileInZip64(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
    zipWriteInFileInZip(z, bytes.data(), static_cast<unsigned>(bytes.size()));
    zipCloseFileInZip(z);
  }
  zipClose(z, nullptr);
  // The archive is read back while `dir` is still in scope.
  return yctest::ReadFile(path);
}

std::string MakePng(int w, int h, unsigned argb) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(QColor::fromRgba(argb));
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace uitest
