// Where screenshots go until the user picks a folder.
#pragma once

#include <string>

namespace skylet {

// The user's pictures folder, where people look for pictures (whatever the
// install: never the program's own, often hidden, folder), or the home
// folder when there is none. Ends with "/".
std::string DefaultScreenshotFolder();

}  // namespace skylet
