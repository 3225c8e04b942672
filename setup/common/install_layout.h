// What RoSetup and Uninstall agree on: the product's names, the values they
// keep beside the uninstall entry, the version text and partner ids.
#pragma once

#include <cstdint>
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

// Values of the program key that the setup programs keep for themselves:
// the install folder while an installation into it has not finished (an
// installer killed half-way), and the desktop launcher an install wrote,
// which may lie on another account's desktop than the uninstaller's user's.
inline constexpr char16_t kIncompleteValue[] = u"SetupIncomplete";
inline constexpr char16_t kDesktopLauncherValue[] = u"DesktopShortcut";

// "a.b.c.d", each part a 16-bit number as it stands.
std::string VersionText(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision);

// The partner id for the folder RoSetup runs from; 0 when none applies.
int PartnerIdFor(std::string_view setupFolder);

}  // namespace ycsetup
