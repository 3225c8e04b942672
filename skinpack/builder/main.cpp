// skinbuild: draws the skin's images, then packs them with the layout files
// of a folder into the skin archive.
//   skinbuild <layout-folder> <archive.zip> [<folder to copy the images to>]
// The archive is written beside its final name and renamed into place, so a
// failed run never leaves a half-written archive behind.
#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "art.h"
#include "zip_writer.h"

namespace fs = std::filesystem;

namespace {

// Every folder that holds an entry, each ending with "/".
void AddFolders(const std::string& name, std::map<std::string, std::string>& folders) {
  for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
    folders.emplace(name.substr(0, slash + 1), std::string());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: skinbuild <layout-folder> <archive.zip> [<image-folder>]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  std::vector<skinart::Sheet> sheets;
  skinart::PaintCommon(sheets);
  skinart::PaintLogin(sheets);
  skinart::PaintMain(sheets);
  skinart::PaintBuy(sheets);
  skinart::PaintSmallFamilies(sheets);

  std::map<std::string, std::string> entries;
  std::map<std::string, std::string> folders;
  for (const auto& sheet : sheets) {
    entries[sheet.path] = skinart::PngBytes(sheet.image);
    AddFolders(sheet.path, folders);
  }
  const fs::path layouts = argv[1];
  for (const auto& item : fs::recursive_directory_iterator(layouts)) {
    if (!item.is_regular_file() || item.path().extension() != ".xml") continue;
    const std::string name = fs::relative(item.path(), layouts).generic_string();
    entries[name] = skinart::ReadBytes(item.path());
    AddFolders(name, folders);
  }
  entries.merge(folders);

  if (argc > 3) {
    for (const auto& sheet : sheets) {
      const fs::path target = fs::path(argv[3]) / sheet.path;
      fs::create_directories(target.parent_path());
      std::ofstream(target, std::ios::binary) << entries[sheet.path];
    }
  }

  const fs::path archive = argv[2];
  if (!skinart::WriteZipInPlace(archive, {entries.begin(), entries.end()})) {
    std::fprintf(stderr, "skinbuild: cannot write %s\n", archive.c_str());
    return 1;
  }
  return 0;
}
