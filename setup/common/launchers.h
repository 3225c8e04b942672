// The install's launchers: the client's and the uninstaller's, written and
// removed through folder handles, and recognised by the program they start.
#pragma once

#include <optional>
#include <string>

#include "base/desktop_entry.h"

namespace ycsetup {

// The launcher of `program` in the install folder `dir` (ending with "/"),
// shown as `name`, with the install's icon and the program's window class.
yc::DesktopEntry LauncherFor(const std::string& dir, const char* program, const std::u16string& name);

// Writes the launcher as `name`.desktop into the folder `folder`, made where
// missing; the launcher's path when written.
std::optional<std::string> WriteLauncher(const std::string& folder, const std::u16string& name,
                                         const yc::DesktopEntry& entry);

// Removes the launcher file when it starts `program`; true when no launcher
// of `program` is left there (also when there was none).
bool RemoveLauncherOf(const std::string& file, const std::string& program);

}  // namespace ycsetup
