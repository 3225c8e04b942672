// What RoSetup and Uninstall agree on: the product's names, where an install
// goes, its version text and partner ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ycsetup {

// The key of the uninstall entry and of the program key.
inline constexpr char16_t kBrandKey[] = u"yaochuan";
inline constexpr char16_t kProductName[] = u"曜川云手机";
inline constexpr char16_t kUninstallShortcut[] = u"卸载曜川云手机";
inline constexpr char16_t kPublisher[] = u"曜川科技有限公司";
inline constexpr char kClientProgram[] = "Nimbrel";
inline constexpr char kUninstallProgram[] = "Uninstall";
// The client's icon, installed with the suite, that its launchers show.
inline constexpr char kClientIcon[] = "yaochuan.png";
// The related product whose client the uninstaller ends.
inline constexpr char kRelatedClient[] = "Lumidesk";

// The install folder for the folder the user chose: that folder, made
// absolute and normal, followed by "yaochuan/". Nothing for an empty or
// relative text, or one that is not valid text.
std::optional<std::string> InstallFolderFor(std::u16string_view chosen);

// The folder as the file system names it: the nearest existing folder of
// `folder` (absolute, ending with "/") resolved through its links, followed
// by the parts that do not exist yet. What is stored and compared, so a
// folder reached through a link is still found as itself.
std::string RealFolderPath(const std::string& folder);

// "a.b.c.d", each part a 16-bit number as it stands.
std::string VersionText(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision);

// The partner id for the folder RoSetup runs from; 0 when none applies.
int PartnerIdFor(std::string_view setupFolder);

}  // namespace ycsetup
