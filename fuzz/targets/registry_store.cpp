// The registry's store file, as every reader of a hive reads it: a damaged
// file reads as empty, and a file that reads back writes out as a file that
// reads the same.
#include <string_view>

#include "fuzz_targets.h"
#include "registry_file.h"

namespace ycfuzz {

namespace {

bool SameStore(const yc::registry::Store& a, const yc::registry::Store& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (a[k].path != b[k].path || a[k].values.size() != b[k].values.size()) return false;
    for (size_t v = 0; v < a[k].values.size(); ++v) {
      const auto& x = a[k].values[v];
      const auto& y = b[k].values[v];
      if (x.name != y.name || x.value.type != y.value.type || x.value.text != y.value.text ||
          x.value.number != y.value.number)
        return false;
    }
  }
  return true;
}

}  // namespace

int FuzzRegistryStore(const uint8_t* data, size_t size) {
  yc::registry::Store store;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!yc::registry::ParseStore(text, store)) {
    Require(store.empty(), "a damaged store reads as empty");
    return 0;
  }
  yc::registry::Store again;
  Require(yc::registry::ParseStore(yc::registry::FormatStore(store), again), "a written store reads back");
  Require(SameStore(store, again), "a written store reads back the same");
  return 0;
}

}  // namespace ycfuzz
