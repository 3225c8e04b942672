// Process-wide table of binary resources embedded in programs and libraries,
// keyed by module, type and name as the original's resource sections were.
// A library registers its embedded bytes at load time; a kit looks them up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace uicore {

struct ResourceBytes {
  const unsigned char* data = nullptr;
  size_t size = 0;
  bool empty() const { return data == nullptr || size == 0; }
};

// The bytes are not copied: they must live as long as the process (static
// data of the registering binary). Registering the same key again replaces it.
void RegisterResource(std::string_view module, std::string_view type, std::string_view name,
                      const void* data, size_t size);
void UnregisterResource(std::string_view module, std::string_view type, std::string_view name);

// Empty bytes when the key is unknown. Module, type and name are compared
// without regard to ASCII case, as resource lookups were.
ResourceBytes FindResource(std::string_view module, std::string_view type, std::string_view name);

}  // namespace uicore
