// Where the Windows shell folders live on a Linux desktop (XDG base and user
// folders). Setting YC_SYSROOT moves every one of them under that folder:
// system paths keep their shape below it, the home folder becomes
// $YC_SYSROOT/home/ and the XDG variables of the environment are ignored, so
// tests never write outside their own root.
#pragma once

#include <string>
#include <string_view>

namespace yc {

// The value of YC_SYSROOT without a trailing "/", or "" when unset.
std::string SysRoot();
// An absolute system path such as "/opt/" placed under the sysroot.
std::string SystemPath(std::string_view absolute);
// Whether the process runs as root: system-wide folders are then used where
// Windows would use the all-users ones.
bool IsSuperUser();

// Each ends with "/"; empty when the home folder is unknown.
std::string HomeDir();
std::string XdgDataHome();    // $XDG_DATA_HOME, else ~/.local/share/
std::string XdgConfigHome();  // $XDG_CONFIG_HOME, else ~/.config/
std::string XdgStateHome();   // $XDG_STATE_HOME, else ~/.local/state/
std::string XdgCacheHome();   // $XDG_CACHE_HOME, else ~/.cache/

enum class ShellFolder {
  kDocuments,     // XDG documents folder
  kDesktop,       // XDG desktop folder
  kPictures,      // XDG pictures folder
  kRoamingData,   // XDG config home
  kLocalData,     // XDG data home
  kProgramFiles,  // /opt/ for root, else ~/.local/opt/
  kFonts,         // /usr/local/share/fonts/ for root, else data home + fonts/
  kStartMenu,     // /usr/local/share/applications/ for root, else data home + applications/
  kTemp,          // data home + Temp/
};

// The folder with a trailing "/", or "" when it cannot be resolved.
std::string ShellFolderPath(ShellFolder folder);

}  // namespace yc
