/*
 * Registers a setup program's skin zip as an in-process resource and later hands it to the window
 * kit; LoadSkin finds it by module name, so RegisterSkin must have run with the same module.
 */
#include "setup_skin.h"

#include <dlfcn.h>

#include <duilib/UIlib.h>
#include <uicore/resource_registry.h>

namespace ycsetup {

void RegisterSkin(const char* module, const unsigned char* data, size_t size) {
  uicore::RegisterResource(module, "ZIPRES", "IDR_ZIPRES_SKIN", data, size);
}

bool LoadSkin(const char* module) {
  using DuiLib::CPaintManagerUI;
  // A dlopen of nullptr yields the handle of the main program itself, which serves as the kit's
  // instance.
  CPaintManagerUI::SetInstance(reinterpret_cast<HINSTANCE>(dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD)));
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + u"Skin/");
  CPaintManagerUI::SetAllDPI(100);
  CPaintManagerUI::SetResourceType(DuiLib::UILIB_ZIPRESOURCE);
  const uicore::ResourceBytes zip = uicore::FindResource(module, "ZIPRES", "IDR_ZIPRES_SKIN");
  if (zip.empty() || !CPaintManagerUI::SetResourceZip(zip.data, static_cast<unsigned>(zip.size))) return false;
  return DuiLib::CResourceManager::GetInstance()->LoadResource(u"Skin.xml");
}

}  // namespace ycsetup
