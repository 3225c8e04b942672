#include "scratch.h"

#include <filesystem>
#include <system_error>

namespace pixmatch {

namespace {
constexpr const char* kScratchFolder = "Temp/Pixwork/";
}

std::mutex& ScratchLock() {
  // Never destroyed: a detached worker may still hold it while the process exits.
  static std::mutex* lock = new std::mutex;
  return *lock;
}

bool CreateScratchFolder() {
  std::error_code ec;
  std::filesystem::create_directories(kScratchFolder, ec);
  return std::filesystem::is_directory(kScratchFolder, ec);
}

std::string ScratchFile(const char* name) { return std::string(kScratchFolder) + name; }

}  // namespace pixmatch
