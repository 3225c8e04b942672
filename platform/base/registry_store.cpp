/*
 * Keeps registry-like keys and values in one store file per hive, HKLM or HKCU, inside a registry
 * folder: the machine folder for root, otherwise the user's state folder. Reads parse the file
 * without a lock, and a non-root process reading HKLM falls back to the machine's file when its
 * own lacks the value. Every change goes through UpdateStore, which opens and locks the folder,
 * reads and parses the store, lets a callback edit it and then replaces the file whole. Key paths
 * and value names are compared without regard to case.
 */
#include "base/registry_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <functional>
#include <optional>

#include "base/atomic_file.h"
#include "base/failure_log.h"
#include "base/folder_handle.h"
#include "base/paths.h"
#include "base/shell_folders.h"
#include "base/textconv.h"
#include "registry_file.h"

namespace yc {
namespace {

using registry::Store;
using registry::StoredKey;
using registry::StoredValue;

std::string MachineFolder() { return SystemPath("/var/lib/yaochuan/registry/"); }

std::string StoreName(RegistryHive hive) { return hive == RegistryHive::kLocalMachine ? "HKLM" : "HKCU"; }

std::string StoreFileIn(const std::string& folder, RegistryHive hive) {
  if (folder.empty()) return {};
  return folder + StoreName(hive);
}

std::string StoreFile(RegistryHive hive) { return StoreFileIn(RegistryFolder(), hive); }

// HKLM of a process that is not root: its own values over the machine's.
bool ReadsMachineStore(RegistryHive hive) { return hive == RegistryHive::kLocalMachine && !IsSuperUser(); }

// The key path without its trailing "\", or nullopt when a name is empty.
std::optional<std::u16string> NormalKey(std::u16string_view key) {
  key = UntilNul(key);
  // One trailing backslash is dropped. A leading backslash, a second trailing one or a doubled one
  // would leave an empty name, so `A\B\` gives `A\B` but `A\\B` gives nullopt.
  if (!key.empty() && key.back() == u'\\') key.remove_suffix(1);
  if (key.empty() || key.front() == u'\\' || key.back() == u'\\' || key.find(u"\\\\") != std::u16string_view::npos)
    return std::nullopt;
  return std::u16string(key);
}

StoredKey* FindKey(Store& store, std::u16string_view path) {
  for (StoredKey& k : store)
    if (EqualNoCase(k.path, path)) return &k;
  return nullptr;
}

// A sub-key is any path that goes on past `path` with a backslash, so `Ab` does not count under
// `A` but `A\B` does.
bool HasSubKeys(const Store& store, std::u16string_view path) {
  for (const StoredKey& k : store)
    if (k.path.size() > path.size() && k.path[path.size()] == u'\\' &&
        EqualNoCase(std::u16string_view(k.path).substr(0, path.size()), path))
      return true;
  return false;
}

StoredKey& CreateKey(Store& store, const std::u16string& path) {
  // Missing parents are added first, so every prefix that ends at a backslash exists as its own
  // key: `A\B\C` adds `A` and `A\B` when they are absent.
  for (size_t sep = path.find(u'\\'); sep != std::u16string::npos; sep = path.find(u'\\', sep + 1))
    if (!FindKey(store, std::u16string_view(path).substr(0, sep))) store.push_back({path.substr(0, sep), {}});
  if (StoredKey* key = FindKey(store, path)) return *key;
  store.push_back({path, {}});
  return store.back();
}

Store ReadStoreFile(const std::string& file) {
  Store store;
  std::string text;
  // A missing, unreadable or damaged file reads as an empty store, since ParseStore leaves `store`
  // empty when it fails.
  if (!file.empty() && ReadWholeFile(file, text) == ReadResult::kOk) registry::ParseStore(text, store);
  return store;
}

bool FindValue(const Store& store, std::u16string_view key, std::u16string_view name, RegistryValue& out) {
  for (const StoredKey& k : store) {
    if (!EqualNoCase(k.path, key)) continue;
    for (const StoredValue& v : k.values) {
      if (EqualNoCase(v.name, name)) {
        out = v.value;
        return true;
      }
    }
  }
  return false;
}

// The machine's folders are everyone's to read whatever root's umask, a
// user's are the user's alone; both are entered without following a link.
OpenedFolder OpenRegistryFolder(bool create) {
  return OpenWritableFolder(RegistryFolder(), create, IsSuperUser() ? 0755 : 0700);
}

// Reads the store, lets `change` edit it and writes it back, all under the
// folder lock. `change` returns false to leave the store as it is.
bool UpdateStore(RegistryHive hive, const std::function<bool(Store&)>& change) {
  const OpenedFolder folder = OpenRegistryFolder(true);
  if (!folder.ok()) return false;
  FolderLock lock(folder.fd.get());
  if (!lock.locked()) return false;
  const std::string name = StoreName(hive);
  std::string text;
  const ReadResult read = ReadFileAt(folder.fd.get(), name, text);
  // Only a read error stops here; any result other than kOk leaves the store empty.
  if (read == ReadResult::kError) return false;
  Store store;
  // A damaged store is kept aside before it is replaced.
  if (read == ReadResult::kOk && !registry::ParseStore(text, store)) {
    const std::string file = StoreFile(hive);
    LogFailure("registry: %s is damaged and is kept as %s.damaged", file.c_str(), file.c_str());
    // When the damaged copy cannot be kept, the original is not overwritten.
    if (!ReplaceFileAt(folder.fd.get(), name + ".damaged", text, 0600)) return false;
  }
  // A change that returns false writes nothing, so the file stays exactly as it was.
  if (!change(store)) return false;
  const bool machineWide = hive == RegistryHive::kLocalMachine && IsSuperUser();
  // Root's HKLM store can be read by everyone (0644); every other store is readable and writable
  // only by its owner (0600).
  if (ReplaceFileAt(folder.fd.get(), name, registry::FormatStore(store), machineWide ? 0644 : 0600)) return true;
  LogFailure("registry: %s cannot be written", StoreFile(hive).c_str());
  return false;
}

}  // namespace

std::string RegistryFolder() {
  if (IsSuperUser()) return MachineFolder();
  const std::string state = XdgStateHome();
  return state.empty() ? std::string() : state + "yaochuan/registry/";
}

bool RegistryGetValue(RegistryHive hive, std::u16string_view key, std::u16string_view name, RegistryValue& out) {
  const auto path = NormalKey(key);
  if (!path) return false;
  if (FindValue(ReadStoreFile(StoreFile(hive)), *path, UntilNul(name), out)) return true;
  // Only a non-root HKLM read falls through to the machine file, because for root StoreFile
  // already names that file.
  return ReadsMachineStore(hive) && FindValue(ReadStoreFile(StoreFileIn(MachineFolder(), hive)), *path, UntilNul(name), out);
}

std::string MachineRegistryFile(RegistryHive hive) { return StoreFileIn(MachineFolder(), hive); }

bool RegistrySetValue(RegistryHive hive, std::u16string_view key, std::u16string_view name,
                      const RegistryValue& value) {
  const auto path = NormalKey(key);
  // Only string and number values can be stored.
  if (!path || (value.type != kRegSz && value.type != kRegDword)) return false;
  StoredValue stored{std::u16string(UntilNul(name)), value};
  // The string's text is cut at its first NUL, like the key and the name.
  if (value.type == kRegSz) stored.value.text = std::u16string(UntilNul(value.text));
  return UpdateStore(hive, [&](Store& store) {
    StoredKey& k = CreateKey(store, *path);
    for (StoredValue& v : k.values) {
      if (EqualNoCase(v.name, stored.name)) {
        v.value = stored.value;
        return true;
      }
    }
    k.values.push_back(stored);
    return true;
  });
}

bool RegistryDeleteValue(RegistryHive hive, std::u16string_view key, std::u16string_view name) {
  const auto path = NormalKey(key);
  if (!path) return false;
  return UpdateStore(hive, [&](Store& store) {
    StoredKey* k = FindKey(store, *path);
    // A missing key or a missing value returns false, and nothing is written.
    if (!k) return false;
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
      if (EqualNoCase(it->name, UntilNul(name))) {
        k->values.erase(it);
        return true;
      }
    }
    return false;
  });
}

bool RegistryDeleteKey(RegistryHive hive, std::u16string_view key) {
  const auto path = NormalKey(key);
  if (!path) return false;
  return UpdateStore(hive, [&](Store& store) {
    StoredKey* k = FindKey(store, *path);
    // A key that still has sub-keys is kept, so a tree has to be deleted from the bottom up.
    if (!k || HasSubKeys(store, *path)) return false;
    // The pointer's offset from the start of the vector gives the index to erase.
    store.erase(store.begin() + (k - store.data()));
    return true;
  });
}

bool RemoveEmptyStore(RegistryHive hive) {
  const OpenedFolder folder = OpenRegistryFolder(false);
  // A folder that does not exist counts as already removed.
  if (!folder.ok()) return folder.fault == FolderFault::kMissing;
  {
    FolderLock lock(folder.fd.get());
    if (!lock.locked()) return false;
    std::string text;
    const ReadResult read = ReadFileAt(folder.fd.get(), StoreName(hive), text);
    if (read == ReadResult::kError) return false;
    if (read == ReadResult::kOk) {
      Store store;
      // A damaged store is kept rather than deleted.
      if (!registry::ParseStore(text, store)) return false;
      for (const StoredKey& k : store)
        if (!k.values.empty()) return false;
      // Keys with no values do not keep the file alive.
      if (unlinkat(folder.fd.get(), StoreName(hive).c_str(), 0) != 0) return false;
    }
  }
  // The registry folder and "yaochuan/" above it, when nothing else is left.
  std::string path = RegistryFolder();
  for (int level = 0; level < 2; ++level) {
    // Each pass drops the trailing slash and removes that folder from its parent. AT_REMOVEDIR
    // fails on a folder that still holds anything, and that failure ends the loop.
    path.pop_back();
    const std::string parent(DirOf(path));
    const OpenedFolder above = OpenWritableFolder(parent, false, 0);
    if (!above.ok() || unlinkat(above.fd.get(), path.substr(parent.size()).c_str(), AT_REMOVEDIR) != 0) break;
    path = parent;
  }
  return true;
}

}  // namespace yc
