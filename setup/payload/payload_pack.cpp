// payloadpack: packs the laid-out suite into the installer's payload zip,
// keeping each file's Unix mode so programs stay executable.
//   payloadpack <folder> <payload.zip> [--skip NAME]... [--add NAME=FILE]...
// --skip leaves out a top-level entry of the folder; --add puts a file in
// under the given name. Entries come in name order, each folder before its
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: payloadpack <folder> <payload.zip> [--skip NAME]... [--add NAME=FILE]...\n");
    return 2;
  }
  const fs::path root = argv[1];
  std::set<std::string> skipped;
  std::map<std::string, Item> items;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--skip") {
      skipped.insert(value);
    } else if (option == "--add" && value.find('=') != std::string::npos) {
      const fs::path source = value.substr(value.find('=') + 1);
      items[value.substr(0, value.find('='))] = {source, ModeOf(source)};
    }
  }
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string name = fs::relative(it->path(), root).generic_string();
    if (skipped.count(name.substr(0, name.find('/')))) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink() || !(it->is_directory() || it->is_regular_file())) continue;
    if (it->is_directory()) items[name + "/"] = {fs::path(), ModeOf(it->path())};
    else items[name] = {it->path(), ModeOf(it->path())};
  }
  if (error) {
    std::fprintf(stderr, "payloadpack: cannot read %s\n", root.c_str());
    return 1;
  }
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
