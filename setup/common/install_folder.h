// Where an install may go and how the setup programs open it. One user's
// install goes wherever that user may write, stored by its real path; root
// judges the folder as typed: no link anywhere in it and every existing
// component root's and unchangeable by anyone else (no sticky folder such as
// /tmp either), and then reaches it only through handles opened one
// component at a time, so nothing swapped into the path later redirects a
// write or a removal.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/folder_handle.h"

namespace ycsetup {

// The longest text the registry's readers take back whole, in UTF-16 units.
inline constexpr size_t kEntryTextUnits = 512;

// The texts the uninstall entry holds for an install folder.
struct EntryTexts {
  std::u16string displayIcon;      // the client
  std::u16string uninstallString;  // the uninstaller, quoted as a command line
  std::u16string installLocation;  // the folder, ending with "/"
};
EntryTexts EntryTextsFor(std::u16string_view folder);

// The install folder for the folder the user chose: that folder, made
// absolute and normal, followed by "yaochuan/". Nothing for an empty or
// relative text, or one that is not valid text.
std::optional<std::string> InstallFolderFor(std::u16string_view chosen);

struct ChosenFolder {
  std::string folder;      // absolute, ending with "/"; empty when refused
  std::u16string refusal;  // for the user, when refused
};

// The install folder for the text typed in the installer, as this process
// may install into it, or why not.
ChosenFolder ChooseInstallFolder(std::u16string_view typed);

// Why this process may not install into `folder` (absolute, ending with
// "/"), in words for the user; empty when it may. Root refuses a folder it
// does not trust (naming the component and the reason); anyone refuses a
// folder whose uninstall entry could not be read back whole.
std::u16string WhyNotInstallable(const std::string& folder);

// Why root does not trust the folder `judged` reached, in words for the user;
// empty when nothing is wrong.
std::u16string FolderFaultText(const yc::OpenedFolder& judged);

// The install folder opened (made, with `create`, as the install's mode
// whatever the umask): for root from "/" with every component judged, for
// anyone else by its real path, never through a link.
yc::OpenedFolder OpenInstallFolder(const std::string& folder, bool create);

// Removes `count` empty folders at the end of `folder` (the ones an install
// made), deepest first; false when one could not be removed.
bool RemoveEmptyFolders(const std::string& folder, int count);

}  // namespace ycsetup
