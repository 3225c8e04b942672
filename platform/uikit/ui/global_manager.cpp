// UI thread only, except the read-only lookups after Startup.
#include "ui/global_manager.h"

#include <map>

#include "ui/control.h"
#include "uicore/attr_list.h"
#include "uicore/color.h"
#include "uicore/element.h"
#include "uicore/fonts.h"
#include "uicore/image_cache.h"
#include "uicore/skin_files.h"

namespace ui {
namespace {

struct State {
  uicore::SkinFiles skin;
  uicore::ImageCache images{&skin};
  uicore::FontTable fonts;
  uicore::SkinContext context;
  std::map<std::wstring, int> fontIds;
  std::map<std::wstring, QColor> colors;
  std::map<std::wstring, std::wstring> classes;
  std::map<std::wstring, std::wstring> texts;
  QString themeRoot;  // "resources/themes/default/"
  std::wstring currentFolder;
  CreateControlCallback factory;

  State() {
    context.fonts = &fonts;
    context.images = &images;
  }
};

// Never destroyed: controls of a window closed at exit still reach it.
State& S() {
  static State* state = new State;
  return *state;
}

QString Folder(const std::wstring& path) {
  QString f = QString::fromStdWString(path);
  f.replace('\\', '/');
  if (!f.isEmpty() && !f.endsWith('/')) f += '/';
  return f;
}

void ReadTheme(const std::string& bytes) {
  std::unique_ptr<uicore::XmlNode> root = uicore::ParseXml(bytes);
  if (!root) return;
  State& s = S();
  // Font numbers start at 1 in file order and restart on each read; a repeated id keeps the number
  // of its last Font.
  int nextFont = 1;
  for (const auto& node : root->children) {
    if (node->IsNamed("Font")) {
      // Missing name or size keeps the core's default face or size.
      uicore::FontSpec spec = uicore::DefaultFontSpec();
      if (node->HasAttr("name")) spec.face = node->Attr("name");
      if (node->HasAttr("size")) spec.size = node->Attr("size").toInt();
      spec.bold = uicore::ParseBool(node->Attr("bold"));
      spec.underline = uicore::ParseBool(node->Attr("underline"));
      spec.italic = uicore::ParseBool(node->Attr("italic"));
      const int index = nextFont++;
      s.fonts.Add(index, spec);
      s.fontIds[node->Attr("id").toStdWString()] = index;
      // When several Fonts are marked default, the last one read wins.
      if (uicore::ParseBool(node->Attr("default"))) s.fonts.SetDefault(spec);
    } else if (node->IsNamed("TextColor")) {
      // A name seen twice keeps its last value, for colours and classes alike.
      s.colors[node->Attr("name").toStdWString()] = uicore::ParseColor(node->Attr("value"));
    } else if (node->IsNamed("Class")) {
      s.classes[node->Attr("name").toStdWString()] = node->Attr("value").toStdWString();
    }
  }
}

// "id=text" lines; ";" and "#" start comments.
void ReadLanguage(const std::string& bytes) {
  for (const QString& raw : QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).split('\n')) {
    QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#')) continue;
    qsizetype eq = line.indexOf('=');
    // Lines with no "=" or starting with one are skipped; the text is everything after the first
    // "=", so "a = b=c" gives id "a" and text "b=c".
    if (eq <= 0) continue;
    S().texts[line.left(eq).trimmed().toStdWString()] = line.mid(eq + 1).trimmed().toStdWString();
  }
}

}  // namespace

bool GlobalManager::OpenResZip(int resourceId, const std::wstring& type, const std::string& password) {
  // Any password fails before the zip is touched.
  if (!password.empty()) return false;
  // The resource number is passed as its decimal text.
  return S().skin.SetZipResource("", QString::fromStdWString(type).toStdString(), std::to_string(resourceId));
}

bool GlobalManager::Startup(const std::wstring& resourcePath, CreateControlCallback callback, bool,
                            const std::wstring& theme, const std::wstring& language) {
  State& s = S();
  QString root = Folder(resourcePath);
  // Without a zip the resource path is a folder of loose files.
  if (!s.skin.HasZip()) {
    s.skin.SetFolder(root);
    root.clear();
  }
  s.themeRoot = root + Folder(theme);
  s.factory = std::move(callback);
  std::string bytes;
  const bool themeRead = s.skin.Read(s.themeRoot + "global.xml", bytes);
  if (themeRead) ReadTheme(bytes);
  // Only the theme file decides the result; a missing language file leaves every text lookup
  // returning its id.
  if (s.skin.Read(root + Folder(language) + "gdstrings.ini", bytes)) ReadLanguage(bytes);
  return themeRead;
}

void GlobalManager::Shutdown() {
  State& s = S();
  // Images are cleared before the skin they read from; themeRoot and the current folder are left
  // as they are.
  s.images.Clear();
  s.fonts.Clear();
  s.fontIds.clear();
  s.colors.clear();
  s.classes.clear();
  s.texts.clear();
  s.factory = nullptr;
  s.skin.Clear();
}

QColor GlobalManager::GetColor(const std::wstring& nameOrValue) {
  auto it = S().colors.find(nameOrValue);
  // A theme name is looked up first; only text that names no theme colour is parsed as a colour
  // value.
  if (it != S().colors.end()) return it->second;
  return uicore::ParseColor(QString::fromStdWString(nameOrValue));
}

int GlobalManager::GetFontIndex(const std::wstring& fontId) {
  auto it = S().fontIds.find(fontId);
  return it == S().fontIds.end() ? -1 : it->second;
}

std::wstring GlobalManager::GetClassAttributes(const std::wstring& className) {
  auto it = S().classes.find(className);
  return it == S().classes.end() ? std::wstring() : it->second;
}

std::wstring GlobalManager::GetLanguageText(const std::wstring& id) {
  auto it = S().texts.find(id);
  return it == S().texts.end() ? id : it->second;
}

bool GlobalManager::ReadSkinFile(const std::wstring& relativePath, std::string& out) {
  // Backslashes become slashes so Windows-style paths match entries in the zip or folder.
  return S().skin.Read(S().themeRoot + QString::fromStdWString(relativePath).replace('\\', '/'), out);
}

std::wstring GlobalManager::ResolveImagePath(const std::wstring& folder, const std::wstring& image) {
  if (image.empty()) return image;
  QString text = QString::fromStdWString(image);
  uicore::ImageDesc desc = uicore::ParseImageDesc(text);
  const QString file = desc.file;
  // Descriptors without a file and absolute files come back unchanged.
  if (file.isEmpty() || uicore::IsAbsolutePath(file)) return image;
  QString inFolder = S().themeRoot + Folder(folder) + file;
  // The window's folder wins only when the file exists there; the theme-root path is used without
  // checking, e.g. folder "msgbox", file "bk.png" gives "<root>msgbox/bk.png" if present, else
  // "<root>bk.png".
  QString resolved = S().skin.Exists(inFolder) ? inFolder : S().themeRoot + file;
  // A bare path is the whole text; a descriptor names the file once.
  if (text == file) return resolved.toStdWString();
  // Only a quoted file name is replaced, in single or double quotes; an unquoted name inside a
  // descriptor keeps its relative path.
  text.replace("'" + file + "'", "'" + resolved + "'");
  text.replace("\"" + file + "\"", "\"" + resolved + "\"");
  return text.toStdWString();
}

void GlobalManager::SetCurrentSkinFolder(const std::wstring& folder) { S().currentFolder = folder; }
const std::wstring& GlobalManager::CurrentSkinFolder() { return S().currentFolder; }

Control* GlobalManager::CreateControl(const std::wstring& elementName) {
  // Null when Startup was never called or after Shutdown.
  return S().factory ? S().factory(elementName) : nullptr;
}

const uicore::SkinContext& GlobalManager::Context() { return S().context; }

}  // namespace ui
