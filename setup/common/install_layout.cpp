#include "install_layout.h"

#include <stdlib.h>

#include <filesystem>

#include "base/paths.h"

namespace ycsetup {

std::optional<std::string> InstallFolderFor(std::u16string_view chosen) {
  std::string native;
  if (!yc::ToNativePath(chosen, native) || native.empty() || native.front() != '/') return std::nullopt;
  std::string folder = std::filesystem::path(native).lexically_normal().string();
  if (folder.back() != '/') folder += '/';
  return folder + "yaochuan/";
}

std::string RealFolderPath(const std::string& folder) {
  std::string existing = folder.substr(0, folder.size() - 1);
  std::string rest = "/";
  for (;;) {
    if (existing.empty()) return folder;
    if (char* real = realpath(existing.c_str(), nullptr)) {
      std::string out = real;
      free(real);
      if (out.back() == '/') out.pop_back();
      return out + rest;
    }
    const size_t slash = existing.rfind('/');
    rest = existing.substr(slash) + rest;
    existing.resize(slash);
  }
}

std::string VersionText(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision) {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "." +
         std::to_string(revision);
}

int PartnerIdFor(std::string_view setupFolder) {
  struct Partner {
    std::string_view folderText;
    int id;
  };
  static constexpr Partner kPartners[] = {
      {"360Downloads", 10122}, {"QMDownload", 10123}, {"KDubaSoftDownloads", 10129}, {"2345", 10125}};
  for (const Partner& p : kPartners)
    if (setupFolder.find(p.folderText) != std::string_view::npos) return p.id;
  return 0;
}

}  // namespace ycsetup
