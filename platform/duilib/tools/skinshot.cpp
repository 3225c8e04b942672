// skinshot: renders skin layouts offscreen to PNG files, so a person can look
// at every window without a display.
//
//   skinshot (--zip SKIN.zip | --dir SKIN_FOLDER) [--map Skin.xml] --out DIR [ID_OR_FILE ...]
//
// Without layouts named, every id of the map is rendered. Controls of
// classes the kit does not know are drawn as labels.
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <string>
#include <vector>

#include "duilib/UIlib.h"
#include "uicore/dispatch.h"
#include "uicore/qtext.h"
#include "uicore/xml_node.h"

using namespace DuiLib;

namespace {

class ShotWindow : public WindowImplBase {
 public:
  explicit ShotWindow(CDuiString skin) : skin_(std::move(skin)) {}
  CControlUI* CreateControl(LPCTSTR) override { return new CLabelUI; }

 protected:
  LPCTSTR GetWindowClassName() const override { return u"SkinShot"; }
  CDuiString GetSkinFile() override { return skin_; }

 private:
  CDuiString skin_;
};

int Usage() {
  std::fprintf(stderr, "usage: skinshot (--zip SKIN.zip | --dir SKIN_FOLDER) [--map Skin.xml] --out DIR [ID ...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  std::string zip, dir, map = "Skin.xml", out;
  std::vector<std::string> layouts;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--zip") zip = next();
    else if (a == "--dir") dir = next();
    else if (a == "--map") map = next();
    else if (a == "--out") out = next();
    else layouts.push_back(a);
  }
  if ((zip.empty() == dir.empty()) || out.empty()) return Usage();
  uicore::EnsureApplication();

  if (!zip.empty()) {
    QFile f(QString::fromStdString(zip));
    if (!f.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "skinshot: cannot read %s\n", zip.c_str());
      return 1;
    }
    QByteArray bytes = f.readAll();
    if (!CPaintManagerUI::SetResourceZip(bytes.constData(), static_cast<unsigned>(bytes.size()))) {
      std::fprintf(stderr, "skinshot: %s is not a zip\n", zip.c_str());
      return 1;
    }
  } else {
    CPaintManagerUI::SetResourcePath(CDuiString(dir));
  }
  if (!CResourceManager::GetInstance()->LoadResource(CDuiString(map)))
    std::fprintf(stderr, "skinshot: no id map %s; names are used as paths\n", map.c_str());
  std::vector<CDuiString> names;
  for (const auto& l : layouts) names.emplace_back(l);
  if (names.empty()) {
    // Every id of the map that names a window layout (not styles or fonts).
    for (const CDuiString& id : CResourceManager::GetInstance()->GetXmlIds()) {
      std::string bytes;
      if (!CPaintManagerUI::ReadSkinFile(CResourceManager::GetInstance()->ResolveXml(id), bytes)) {
        std::fprintf(stderr, "skinshot: %s: file missing\n", id.ToUtf8().c_str());
        continue;
      }
      auto root = uicore::ParseXml(bytes);
      if (root && root->IsNamed("Window")) names.push_back(id);
    }
  }

  QDir().mkpath(QString::fromStdString(out));
  int failures = 0;
  for (const CDuiString& name : names) {
    auto* w = new ShotWindow(name);
    if (!w->Create(nullptr, name, 0, 0)) {
      std::fprintf(stderr, "skinshot: %s: %s\n", name.ToUtf8().c_str(), w->GetBuildError().ToUtf8().c_str());
      ++failures;
      w->ShowModal();  // delivers the final message of the failed window
      delete w;
      continue;
    }
    w->ShowWindow(true, false);
    uicore::ProcessEvents(30);
    w->LayoutNow();
    QImage shot = w->Host()->grab().toImage();
    QString file = QString::fromStdString(out) + "/" + uicore::ToQ(name).replace('/', '_') + ".png";
    if (!shot.save(file)) {
      std::fprintf(stderr, "skinshot: cannot write %s\n", file.toUtf8().constData());
      ++failures;
    } else {
      std::printf("%s -> %s (%dx%d)\n", name.ToUtf8().c_str(), file.toUtf8().constData(), shot.width(), shot.height());
    }
    w->Close(IDCANCEL);
    uicore::ProcessEvents(10);
    delete w;
  }
  return failures == 0 ? 0 : 1;
}
