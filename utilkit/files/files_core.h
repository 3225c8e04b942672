// Helpers the file functions share.
#pragma once

#include <string>

#include "base/cstring.h"

namespace uk {

// The path for the file system ("/" separators, strict UTF-8); false when
// the text cannot be a path.
bool NativePath(const CString& path, std::string& out);

// Creates every missing folder before the last "/" of a native path.
void CreateDirectoryChain(const std::string& path);

}  // namespace uk
