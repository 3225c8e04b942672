// Checks a skin archive and hands it to the window kit.
#pragma once

#include <cstddef>

namespace skinpack {

// 1 when the archive opens, holds a well-formed "Skin.xml" with at least one
// entry, and was handed over; 0 otherwise.
int LoadSkinArchive(const unsigned char* data, size_t size);
void UnloadSkin();

}  // namespace skinpack
