// Where the client keeps its own files: the settings file Config.ini and the
// cache folder of downloaded pictures. Both are in the application folder
// when the client can write it, else under the user's XDG folders
// (base/client_folders.h).
#pragma once

#include "base/cstring.h"

// The folder of Config.ini, ending with "/", unless another folder was set.
CString ClientFolder();
// Moves the client's files to `folder` (a harness that runs the windows from
// another program's folder); call before any window opens.
void SetClientFolder(const CString& folder);

// ClientFolder() + "Config.ini".
CString ConfigIniPath();
// The cache folder ("cache/" beside Config.ini, or the XDG cache folder):
// pictures the windows download (QR codes, previews).
CString CacheFolder();
