// The installer's payload as a zip of outside bytes, extracted into a private
// folder that is emptied after every run: whatever the zip holds, nothing
// appears beside the target, nothing written is a link, and a success means
// every entry was reached.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz_targets.h"
#include "zip_extract.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own for this process, on tmpfs where there is one: the
// extraction flushes the file system after every success.
const fs::path& Sandbox() {
  static const fs::path path = [] {
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "yc-fuzz-payload-XXXXXX").string();
    ycfuzz::Require(mkdtemp(pattern.data()) != nullptr, "a private folder for the extraction");
    return fs::path(pattern);
  }();
  // Registered after `path` is made, so it runs while `path` still exists.
  [[maybe_unused]] static const int removed = std::atexit([] {
    std::error_code ignored;
    fs::remove_all(Sandbox(), ignored);
  });
  return path;
}

// True when nothing below `folder` is a link or anything but a file or folder.
bool HoldsOnlyFilesAndFolders(const fs::path& folder) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    if (error || !(fs::is_regular_file(status) || fs::is_directory(status))) return false;
  }
  return !error;
}

}  // namespace

namespace ycfuzz {

int FuzzPayloadZip(const uint8_t* data, size_t size) {
  const fs::path& sandbox = Sandbox();
  const fs::path target = sandbox / "install";
  ycsetup::ExtractProgress progress;
  const bool extracted = ycsetup::ExtractZip(data, size, target.string(), progress);

  Require(progress.index <= progress.count, "progress stays within the entries");
  if (extracted) Require(progress.index == progress.count, "a finished extraction reports every entry");
  Require(!fs::exists(target) || HoldsOnlyFilesAndFolders(target), "only files and folders are written");

  std::error_code error;
  int beside = 0;
  for (const auto& entry : fs::directory_iterator(sandbox, error))
    if (entry.path().filename() != "install") ++beside;
  Require(!error && beside == 0, "nothing is written beside the target");

  fs::remove_all(target, error);
  Require(!error && !fs::exists(target), "the target is emptied after the run");
  return 0;
}

}  // namespace ycfuzz
