// Where the client keeps its own files: the settings file Config.ini and the
// cache folder of downloaded pictures, both in the application folder.
#pragma once

#include "base/cstring.h"

// The application folder, ending with "/", unless another folder was set.
CString ClientFolder();
// Moves the client's files to `folder` (a harness that runs the windows from
// another program's folder); call before any window opens.
void SetClientFolder(const CString& folder);

// ClientFolder() + "Config.ini".
CString ConfigIniPath();
// ClientFolder() + "cache/": pictures the windows download (QR codes, previews).
CString CacheFolder();
