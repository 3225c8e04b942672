/*
 * Skp_Init sets up the window kit in a fixed order (program instance, resource path, DPI, zip
 * resources), then takes the bytes registered under skinpack's keys, hands them to the kit and
 * loads the id map "Skin.xml"; Skp_Unit ends the kit.
 */
#include "skinpack.h"

#include <dlfcn.h>

#include <duilib/UIlib.h>
#include <uicore/resource_registry.h>

#include "embedded_skin.h"

using DuiLib::CPaintManagerUI;

int Skp_Init() {
  // The kit's instance is the program's, as the windows belong to it.
  CPaintManagerUI::SetInstance(reinterpret_cast<HINSTANCE>(dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD)));
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + u"../Skinpack/Skin");
  CPaintManagerUI::SetAllDPI(100);
  CPaintManagerUI::SetResourceType(DuiLib::UILIB_ZIPRESOURCE);
  const uicore::ResourceBytes archive =
      uicore::FindResource(skinpack::kResourceModule, skinpack::kResourceType, skinpack::kResourceName);
  if (archive.empty()) return 0;
  if (!CPaintManagerUI::SetResourceZip(archive.data, static_cast<unsigned>(archive.size))) return 0;
  DuiLib::CResourceManager* resources = DuiLib::CResourceManager::GetInstance();
  // A Skin.xml that loads but maps no id also gives 0.
  if (!resources->LoadResource(u"Skin.xml") || resources->GetXmlCount() == 0) return 0;
  return 1;
}

void Skp_Unit() { CPaintManagerUI::Term(); }
