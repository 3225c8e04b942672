// Where screenshots go until the user picks a folder.
#pragma once

#include <string>

#include "base/client_folders.h"

namespace skylet {

// Beside the viewer (`programFolder`) when it keeps its files there; a
// machine-wide install cannot be written, so there the user's pictures
// folder, or the home folder when that does not exist.
std::string DefaultScreenshotFolder(const yc::ClientFolders& folders, const std::string& programFolder);

}  // namespace skylet
