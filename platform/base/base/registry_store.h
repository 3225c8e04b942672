// A file-backed stand-in for the Windows registry: one store file per hive
// in the registry folder (/var/lib/yaochuan/registry/ for root, else
// $XDG_STATE_HOME/yaochuan/registry/; under YC_SYSROOT when that is set).
// HKLM is machine-wide: only root writes the machine store, which everyone
// can read; a process that is not root writes HKLM values to its own store
// and reads them over the machine's.
//
// Key paths are written as on Windows ("SOFTWARE\Wow6432Node\yaochuan"):
// "\" separates the names, one trailing "\" is ignored, an empty name
// anywhere else makes the path invalid. Key and value names match without
// regard to case. Values are REG_SZ texts (up to their first NUL) or
// REG_DWORD numbers.
//
// Every call reads the store afresh. Writers take turns under a flock on the
// folder and replace the file atomically, so readers need no lock and no
// update is lost. A store file that cannot be parsed reads as empty; the
// first write after that keeps it beside the new one as "<hive>.damaged".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace yc {

enum class RegistryHive { kLocalMachine, kCurrentUser };

// Value types, numbered as Windows numbers them.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegDword = 4;

struct RegistryValue {
  uint32_t type = kRegSz;
  std::u16string text;  // for kRegSz
  uint32_t number = 0;  // for kRegDword
};

// The folder of the store files this process writes, ending with "/";
// empty when unknown.
std::string RegistryFolder();

// The machine-wide store file of the hive, whoever runs.
std::string MachineRegistryFile(RegistryHive hive);

// False when the path is invalid or the key or the value does not exist.
bool RegistryGetValue(RegistryHive hive, std::u16string_view key, std::u16string_view name, RegistryValue& out);

// Creates the key and every missing key above it, then sets the value.
bool RegistrySetValue(RegistryHive hive, std::u16string_view key, std::u16string_view name,
                      const RegistryValue& value);

// False when the value did not exist.
bool RegistryDeleteValue(RegistryHive hive, std::u16string_view key, std::u16string_view name);

// Deletes the key with its values; refused while it has sub-keys, as
// Windows refuses it.
bool RegistryDeleteKey(RegistryHive hive, std::u16string_view key);

// Removes the hive's store file that this process writes when it holds no
// value any more (an uninstall leaves only empty keys), then the suite's
// registry folders above it that are left empty. True when no store file
// of the hive remains there.
bool RemoveEmptyStore(RegistryHive hive);

}  // namespace yc
