// Reading one small file of a zip held in memory, as the installer reads the
// settings it carries before anything is installed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace ycsetup {

// The bytes of the entry `name`; nullopt when the zip or the entry cannot be
// read, the CRC is wrong, or the entry is larger than `limit` bytes.
std::optional<std::string> ReadZipEntry(const void* data, size_t size, const std::string& name, size_t limit);

}  // namespace ycsetup
