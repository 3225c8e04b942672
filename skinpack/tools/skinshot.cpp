// skinshot: renders skin layouts offscreen into PNG files, so that a skin can
// be looked at as a user would see it, without a display.
//
//   skinshot [--zip SKIN.zip | --dir SKIN_FOLDER] [--map Skin.xml] [--out DIR] [ID_OR_FILE ...]
//
// Without --zip or --dir the client's own skin (libSkinpack) is used, and
// without layouts named every window of it is rendered: each layout, each
// further tab page, both message box modes and the phone menu. With another
// skin and no layouts named, every window layout of its id map is rendered.
// The pictures go to DIR (default: screens).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <string>
#include <vector>

#include <duilib/UIlib.h>
#include <uicore/qtext.h>

#include "shots.h"
#include "skinpack.h"

namespace {

struct Options {
  std::string zip, dir, map = "Skin.xml", out = "screens";
  std::vector<std::string> layouts;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool takesValue = arg == "--zip" || arg == "--dir" || arg == "--map" || arg == "--out";
    if (takesValue && i + 1 >= argc) return false;
    if (arg == "--zip") options.zip = argv[++i];
    else if (arg == "--dir") options.dir = argv[++i];
    else if (arg == "--map") options.map = argv[++i];
    else if (arg == "--out") options.out = argv[++i];
    else if (arg.starts_with("--")) return false;
    else options.layouts.push_back(arg);
  }
  return !options.out.empty() && (options.zip.empty() || options.dir.empty());
}

bool LoadZip(const std::string& zip) {
  QFile file(QString::fromLocal8Bit(zip));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "skinshot: cannot read %s\n", zip.c_str());
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (!DuiLib::CPaintManagerUI::SetResourceZip(bytes.constData(), static_cast<unsigned>(bytes.size()))) {
    std::fprintf(stderr, "skinshot: %s is not a zip\n", zip.c_str());
    return false;
  }
  return true;
}

// Loads the skin the options name; tells whether it is the client's own.
bool LoadSkin(const Options& options, bool& clientSkin) {
  clientSkin = options.zip.empty() && options.dir.empty();
  if (clientSkin) {
    if (Skp_Init() == 1) return true;
    std::fprintf(stderr, "skinshot: the skin archive does not load\n");
    return false;
  }
  if (!options.zip.empty()) {
    if (!LoadZip(options.zip)) return false;
  } else {
    DuiLib::CPaintManagerUI::SetResourcePath(CString(options.dir));
  }
  if (!DuiLib::CResourceManager::GetInstance()->LoadResource(CString(options.map)))
    std::fprintf(stderr, "skinshot: no id map %s; names are used as paths\n", options.map.c_str());
  return true;
}

std::vector<skinshot::Shot> ShotsOf(const std::vector<CString>& ids) {
  std::vector<skinshot::Shot> shots;
  for (const CString& id : ids) shots.push_back({id, uicore::ToQ(id).replace(u'/', u'_').replace(u'\\', u'_')});
  return shots;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: skinshot [--zip SKIN.zip | --dir SKIN_FOLDER] [--map Skin.xml] [--out DIR] [ID_OR_FILE ...]\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(options.out));
  if (!QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "skinshot: cannot create %s\n", qPrintable(folder.path()));
    return 1;
  }
  bool clientSkin = false;
  if (!LoadSkin(options, clientSkin)) return 1;

  std::vector<CString> named;
  for (const std::string& layout : options.layouts) named.emplace_back(layout);
  const bool everyWindow = named.empty();
  const std::vector<skinshot::Shot> shots =
      !everyWindow ? ShotsOf(named) : clientSkin ? skinshot::ClientShots() : ShotsOf(skinshot::WindowLayoutIds());
  int failures = 0;
  for (const skinshot::Shot& shot : shots) failures += skinshot::Take(shot, folder) ? 0 : 1;
  if (clientSkin && everyWindow) failures += skinshot::TakeMenu(folder) ? 0 : 1;
  DuiLib::CPaintManagerUI::Term();
  return failures == 0 ? 0 : 1;
}
