/*
 * Keeps a process-wide table of resource byte ranges keyed by module, type and name, with ASCII
 * case ignored. Only the pointer and size are stored, so the bytes must outlive their
 * registration, and registering an existing key replaces its entry. Every access holds the table's
 * mutex.
 */
#include "uicore/resource_registry.h"

#include <map>
#include <mutex>
#include <tuple>

namespace uicore {
namespace {

// Only A to Z are lowered; every other byte, including UTF-8, passes through unchanged.
std::string Fold(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

using Key = std::tuple<std::string, std::string, std::string>;

struct Table {
  std::mutex lock;
  std::map<Key, ResourceBytes> entries;
};

// Never destroyed: libraries may register from static constructors and
// workers may look up during exit.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

}  // namespace

void RegisterResource(std::string_view module, std::string_view type, std::string_view name,
                      const void* data, size_t size) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  t.entries[Key(Fold(module), Fold(type), Fold(name))] =
      ResourceBytes{static_cast<const unsigned char*>(data), size};
}

void UnregisterResource(std::string_view module, std::string_view type, std::string_view name) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  t.entries.erase(Key(Fold(module), Fold(type), Fold(name)));
}

ResourceBytes FindResource(std::string_view module, std::string_view type, std::string_view name) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.entries.find(Key(Fold(module), Fold(type), Fold(name)));
  // An unknown key yields a default-constructed ResourceBytes.
  return it == t.entries.end() ? ResourceBytes{} : it->second;
}

}  // namespace uicore
