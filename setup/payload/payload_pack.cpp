// payloadpack: packs the suite, as the build laid it out, into the
// installer's payload zip, keeping each file's Unix mode so programs stay
// executable. Only the files named are packed; any other file in the folder
// fails the packing, so nothing a run of the suite leaves there reaches users.
//   payloadpack <folder> <payload.zip> [--file NAME[=SOURCE]]... [--ignore NAME]...
// --file packs <folder>/NAME, or SOURCE, under NAME; --ignore names a file or
// folder of <folder> that is neither packed nor unexpected. Folder entries
// come from the names; entries come in name order, each folder before its
// contents; the zip is written beside its final name and renamed into place.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <minizip/zip.h>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kUnixHost = 3;

struct Item {
  fs::path source;  // empty for a folder
  unsigned mode = 0;
};

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

unsigned ModeOf(const fs::path& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0644;
}

bool AddEntry(zipFile zip, const std::string& name, const Item& item) {
  const bool folder = item.source.empty();
  zip_fileinfo info{};
  info.tmz_date = {0, 0, 0, 1, 0, 2020};
  info.external_fa = (static_cast<uLong>((folder ? S_IFDIR : S_IFREG) | item.mode) << 16) | (folder ? 0x10 : 0);
  if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, folder ? 0 : Z_DEFLATED,
                              folder ? 0 : 6, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                              (kUnixHost << 8) | 20, 0, 0) != ZIP_OK)
    return false;
  bool ok = true;
  if (!folder) {
    const std::string bytes = ReadBytes(item.source);
    ok = bytes.empty() || zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
  }
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// NAME and each folder above it ("a/b/c" → "a/b/c", "a/b", "a").
bool Covered(const std::string& name, const std::set<std::string>& names) {
  for (std::string part = name;; part = part.substr(0, part.rfind('/'))) {
    if (names.count(part)) return true;
    if (part.find('/') == std::string::npos) return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: payloadpack <folder> <payload.zip> [--file NAME[=SOURCE]]... [--ignore NAME]...\n");
    return 2;
  }
  const fs::path root = argv[1];
  std::set<std::string> ignored;
  std::map<std::string, Item> items;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--ignore") {
      ignored.insert(value);
    } else if (option == "--file") {
      const size_t equals = value.find('=');
      const std::string name = value.substr(0, equals);
      const fs::path source = equals == std::string::npos ? root / name : fs::path(value.substr(equals + 1));
      if (!fs::is_regular_file(source)) {
        std::fprintf(stderr, "payloadpack: %s is missing (%s)\n", name.c_str(), source.c_str());
        return 1;
      }
      items[name] = {source, ModeOf(source)};
      for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
        items[name.substr(0, slash + 1)] = {fs::path(), 0755};
    } else {
      std::fprintf(stderr, "payloadpack: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  std::set<std::string> listed;
  for (const auto& [name, item] : items)
    if (!item.source.empty()) listed.insert(name);
  std::error_code error;
  int unexpected = 0;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string name = fs::relative(it->path(), root).generic_string();
    if (Covered(name, ignored)) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory() && !it->is_symlink()) continue;
    if (!listed.count(name)) {
      std::fprintf(stderr, "payloadpack: unexpected file %s in %s: list it for the installer or remove it\n",
                   name.c_str(), root.c_str());
      ++unexpected;
    }
  }
  if (error) {
    std::fprintf(stderr, "payloadpack: cannot read %s\n", root.c_str());
    return 1;
  }
  if (unexpected) return 1;
  const fs::path archive = argv[2];
  const fs::path partial = archive.string() + ".part";
  zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
  bool ok = zip != nullptr;
  for (const auto& [name, item] : items)
    if (ok) ok = AddEntry(zip, name, item);
  if (zip && zipClose(zip, nullptr) != ZIP_OK) ok = false;
  if (!ok) {
    std::fprintf(stderr, "payloadpack: cannot write %s\n", partial.c_str());
    fs::remove(partial);
    return 1;
  }
  fs::rename(partial, archive);
  return 0;
}
