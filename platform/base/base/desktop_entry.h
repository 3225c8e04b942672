// Freedesktop launchers (".desktop" files), the suite's shortcuts.
#pragma once

#include <string>
#include <vector>

namespace yc {

struct DesktopEntry {
  std::string name;               // shown under the icon
  std::vector<std::string> exec;  // program and arguments
  std::string workDir;            // "Path=", empty for none
  std::string icon;               // empty for none
  std::string startupWmClass;     // the X class of the program's windows, empty for none
};

// The Exec= value for `argv`: arguments quoted by the Desktop Entry rules
// and escaped as a string value, "%" doubled, so that any argument parses
// back exactly. A program whose path holds "%" is started through env:
// desktops look for the program before they undo the doubling.
std::string DesktopExecValue(const std::vector<std::string>& argv);

// The file's text.
std::string DesktopEntryText(const DesktopEntry& entry);

// Writes the launcher to `path` atomically with mode 0755; the folder must
// exist.
bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry);

}  // namespace yc
