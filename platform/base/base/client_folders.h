// Where a program of the suite keeps the files it writes for its user (the
// settings file, downloaded pictures): beside itself when it can write its
// own folder (a per-user install, the build's dist folder), else under the
// user's XDG folders, as for everyone using a machine-wide install.
#pragma once

#include <string>

namespace yc {

struct ClientFolders {
  std::string config;  // the settings file's folder, ending with "/"
  std::string cache;   // the cache folder, ending with "/"
  bool besideProgram = true;
};

// The folders of a program in `programFolder` (ending with "/"); `subfolder`
// ("" or e.g. "Skylet/") keeps programs of one suite apart under the XDG
// folders. Makes the XDG folders (0700) when they are chosen.
ClientFolders ClientFoldersFor(const std::string& programFolder, const std::string& subfolder);

// ClientFoldersFor the running program's folder, decided on the first call
// and kept for the life of the process.
const ClientFolders& ThisClientFolders(const std::string& subfolder = {});

// Whether `path` names something that exists but cannot be read by this
// process: a settings file that must be reported, not taken as empty.
bool ExistsButUnreadable(const std::string& path);

}  // namespace yc
