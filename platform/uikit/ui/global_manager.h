// The framework's process-wide state: where the skin comes from, the theme
// ("global.xml": fonts, colours and classes by name), the language file and
// the factory of the program's own controls.
#pragma once

#include <QColor>
#include <functional>
#include <memory>
#include <string>

#include "uicore/xml_node.h"

namespace uicore {
struct SkinContext;
class SkinFiles;
class ImageCache;
}  // namespace uicore

namespace ui {

class Control;

using CreateControlCallback = std::function<Control*(const std::wstring& elementName)>;

class GlobalManager {
 public:
  // Uses the zip of resource `resourceId` of `type` of the program as the
  // skin; false when it is missing or not a zip. A password is not
  // supported: a non-empty one fails.
  static bool OpenResZip(int resourceId, const std::wstring& type, const std::string& password);

  // Resource root (inside the zip, or a folder of loose files when no zip is
  // open), the
  // control factory, the theme folder under the root (its "global.xml" is
  // read) and the language folder (its "gdstrings.ini" is read). DPI
  // adaption is not done: sizes are pixels.
  static bool Startup(const std::wstring& resourcePath, CreateControlCallback callback, bool adaptDpi,
                      const std::wstring& theme, const std::wstring& language);
  static void Shutdown();

  // Theme colour by name, or a colour written as "#AARRGGBB"; invalid when
  // neither.
  static QColor GetColor(const std::wstring& nameOrValue);
  // Theme font id to the core's number; -1 (the default font) when unknown.
  static int GetFontIndex(const std::wstring& fontId);
  // The attribute list of a theme class; empty when unknown.
  static std::wstring GetClassAttributes(const std::wstring& className);
  // A text of the language file by id; the id itself when missing.
  static std::wstring GetLanguageText(const std::wstring& id);

  // Reads a file of the skin relative to the theme folder.
  static bool ReadSkinFile(const std::wstring& relativePath, std::string& out);
  // An image path relative to `folder` of the theme, else to the theme root;
  // absolute paths stay as they are.
  static std::wstring ResolveImagePath(const std::wstring& folder, const std::wstring& image);
  // The folder of the window being built (images set later resolve there).
  static void SetCurrentSkinFolder(const std::wstring& folder);
  static const std::wstring& CurrentSkinFolder();

  static Control* CreateControl(const std::wstring& elementName);
  static const uicore::SkinContext& Context();
};

}  // namespace ui
