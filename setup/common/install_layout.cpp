/*
 * Builds the dotted version text and picks a partner id by looking for known folder texts in the
 * path RoSetup runs from.
 */
#include "install_layout.h"

namespace ycsetup {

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
  // The first listed text found anywhere in the path wins; none found gives 0.
  for (const Partner& p : kPartners)
    if (setupFolder.find(p.folderText) != std::string_view::npos) return p.id;
  return 0;
}

}  // namespace ycsetup
