// A skin archive (zip) as the window kit opens it from memory: every entry
// is looked up by its name and read, and the XML files among them parsed.
#include <string>

#include "fuzz_targets.h"
#include "skin_walk.h"
#include "uicore/zip_archive.h"

namespace ycfuzz {

int FuzzSkinArchive(const uint8_t* data, size_t size) {
  uicore::ZipArchive zip;
  if (!zip.Open(data, size)) return 0;
  int read = 0;
  for (const std::string& name : zip.Names()) {
    if (++read > 64) break;
    std::string bytes;
    if (!zip.Read(name, bytes)) {
      Require(bytes.empty(), "a damaged entry reads as empty");
      continue;
    }
    Require(zip.Contains(name), "a listed entry is found by its name");
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0) ReadSkinXml(bytes);
  }
  return 0;
}

}  // namespace ycfuzz
