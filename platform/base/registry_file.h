// The registry store's file format, one line per item:
//
//   yaochuan registry 1
//   key "SOFTWARE\\Wow6432Node\\yaochuan"
//   sz "InstallLocation" "/opt/yaochuan/"
//   dword "EnableLUA" 1
//   end
//
// Names and texts are quoted with "\\", "\"" and "\uXXXX" escapes (control
// characters and lone surrogates), everything else as UTF-8. The closing
// "end" line shows that the file is whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/registry_store.h"

namespace yc::registry {

struct StoredValue {
  std::u16string name;
  RegistryValue value;
};

struct StoredKey {
  std::u16string path;  // names joined by "\", no trailing "\"
  std::vector<StoredValue> values;
};

using Store = std::vector<StoredKey>;

std::string FormatStore(const Store& store);

// False, with `out` empty, when the text is not a whole, well-formed store
// (unknown lines, bad quoting, invalid UTF-8, a value outside a key, the same
// key or value twice, no closing line).
bool ParseStore(std::string_view text, Store& out);

}  // namespace yc::registry
