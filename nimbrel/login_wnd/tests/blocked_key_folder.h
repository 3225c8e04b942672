// While alive, a plain file stands where the login key's folder belongs, so
// no key can be read or made there (as on a full disk or a read-only folder,
// and for root too). The folder as it was comes back afterwards.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "secret_box.h"
#include "temp_dir.h"

class BlockedKeyFolder {
 public:
  BlockedKeyFolder() : folder_(std::filesystem::path(SecretKeyPath()).parent_path()), away_(folder_.string() + ".away") {
    std::filesystem::create_directories(folder_.parent_path());
    moved_ = std::rename(folder_.c_str(), away_.c_str()) == 0;
    yctest::WriteFile(folder_, "not a folder");
  }
  ~BlockedKeyFolder() {
    std::filesystem::remove(folder_);
    if (moved_) std::rename(away_.c_str(), folder_.c_str());
  }
  BlockedKeyFolder(const BlockedKeyFolder&) = delete;
  BlockedKeyFolder& operator=(const BlockedKeyFolder&) = delete;

 private:
  std::filesystem::path folder_;
  std::filesystem::path away_;
  bool moved_ = false;
};
