// Reading back the launchers the installer writes, in the setup tests.
#pragma once

#include <string>

#include "temp_dir.h"

namespace yctest {

// The value of `key` in a launcher file as written (escapes kept); empty
// when the key is missing.
inline std::string DesktopValue(const std::string& file, const std::string& key) {
  const std::string text = ReadFile(file);
  const size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return {};
  const size_t start = at + key.size() + 2;
  return text.substr(start, text.find('\n', start) - start);
}

}  // namespace yctest
