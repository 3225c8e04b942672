/*
 * Keeps a process-wide map from resource ids to layout file paths. The map is filled from the xml
 * children, with id and path attributes, of a description given either as XML text or as a file
 * read through the skin reader. ResolveXml turns an id into its path and returns any other name
 * unchanged.
 */
#include "duilib/resource_manager.h"

#include "duilib/paint_manager.h"
#include "uicore/qtext.h"
#include "uicore/xml_node.h"

namespace DuiLib {

CResourceManager* CResourceManager::GetInstance() {
  // Created on first use and never freed. Term empties it through Release.
  static CResourceManager* instance = new CResourceManager;
  return instance;
}

bool CResourceManager::LoadResource(STRINGorID xml, LPCTSTR) {
  std::string bytes;
  // Text that starts with '<' is parsed as XML directly; anything else is taken as a file name.
  if (!xml.IsEmpty() && xml[0] == u'<')
    bytes = xml.ToUtf8();
  else if (!CPaintManagerUI::ReadSkinFile(xml, bytes))
    return false;
  auto root = uicore::ParseXml(bytes);
  if (!root) return false;
  // Only direct children named xml that have both an id and a path count. A repeated id takes the
  // later path, and entries from earlier loads are kept.
  for (const auto& child : root->children) {
    if (!child->IsNamed("xml")) continue;
    QString id = child->Attr("id");
    QString path = child->Attr("path");
    if (!id.isEmpty() && !path.isEmpty()) paths_[uicore::FromQ(id)] = uicore::FromQ(path);
  }
  return true;
}

CDuiString CResourceManager::GetXmlPath(const CDuiString& id) const {
  auto it = paths_.find(id);
  return it == paths_.end() ? CDuiString() : it->second;
}

CDuiString CResourceManager::ResolveXml(const CDuiString& nameOrId) const {
  CDuiString path = GetXmlPath(nameOrId);
  // For example "XML_FONT" gives "Font.xml", while "Menu.xml", which is no id, comes back as is.
  return path.IsEmpty() ? nameOrId : path;
}

std::vector<CDuiString> CResourceManager::GetXmlIds() const {
  std::vector<CDuiString> ids;
  for (const auto& kv : paths_) ids.push_back(kv.first);
  return ids;
}

void CResourceManager::Release() { paths_.clear(); }

}  // namespace DuiLib
