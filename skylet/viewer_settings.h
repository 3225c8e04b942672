// Where the viewer keeps its settings file, config.ini (the picture quality):
// by the rule of the management client's Config.ini, beside the program when
// the viewer can write its own folder (a per-user install, the build's dist
// folder), else in the user's $XDG_CONFIG_HOME/yaochuan/Skylet/, read over
// the file shipped beside the program until the user has one. Never in the
// folder the viewer was started from.
#pragma once

#include <string>

#include "base/client_folders.h"

namespace skylet {

struct SettingsFiles {
  std::string read;   // where the start value comes from
  std::string write;  // where a choice is kept; empty when there is nowhere
};

// The files of a viewer in `programFolder` (ending with "/") whose folders
// are `folders` (yc::ClientFoldersFor).
SettingsFiles SettingsFilesFor(const yc::ClientFolders& folders, const std::string& programFolder);

// SettingsFilesFor the running viewer.
SettingsFiles ThisViewerSettingsFiles();

}  // namespace skylet
