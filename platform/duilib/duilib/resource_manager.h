// CResourceManager: the skin's id map ("Skin.xml"): `xml` or `Xml` elements
// with "id" and "path" under any root. A name that is not an id is a path.
#pragma once

#include <map>
#include <vector>

#include "duilib/ui_defs.h"

namespace DuiLib {

class CResourceManager {
 public:
  static CResourceManager* GetInstance();
  // Reads the id map from a skin file (or XML text starting with "<");
  // false when it cannot be read or parsed.
  bool LoadResource(STRINGorID xml, LPCTSTR type = nullptr);
  // The path of an id; empty when the id is unknown.
  CDuiString GetXmlPath(const CDuiString& id) const;
  // The path for a layout name: its mapped path, or the name itself.
  CDuiString ResolveXml(const CDuiString& nameOrId) const;
  int GetXmlCount() const { return static_cast<int>(paths_.size()); }
  std::vector<CDuiString> GetXmlIds() const;
  void Release();

 private:
  std::map<CDuiString, CDuiString> paths_;
};

}  // namespace DuiLib
