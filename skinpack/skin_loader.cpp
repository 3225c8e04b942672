/*
 * Checks a skin archive in memory without the kit: it must open as a zip, hold "Skin.xml" at its
 * root, and map at least one id.
 */
#include "skin_loader.h"

#include <map>
#include <string>

#include "memory_zip.h"
#include "skin_id_map.h"

namespace skinpack {

int LoadSkinArchive(const unsigned char* data, size_t size) {
  MemoryZip zip(data, size);
  std::string idMap;
  if (!zip.IsOpen() || !zip.Read("Skin.xml", idMap)) return 0;
  std::map<std::string, std::string> ids;
  if (!ReadSkinIdMap(idMap, ids) || ids.empty()) return 0;
  return 1;
}

void UnloadSkin() {}

}  // namespace skinpack
