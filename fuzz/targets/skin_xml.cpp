// A skin's XML files and the attribute texts inside them (attribute lists,
// edges, sizes, image descriptors), as the window kit reads them.
#include <string>

#include "fuzz_targets.h"
#include "skin_walk.h"

namespace ycfuzz {

int FuzzSkinXml(const uint8_t* data, size_t size) {
  ReadSkinXml(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}

}  // namespace ycfuzz
