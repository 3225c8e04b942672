// The setup programs' skins: each program embeds its zip as the resource
// "IDR_ZIPRES_SKIN" of type "ZIPRES" under its own module name.
#pragma once

#include <cstddef>

namespace ycsetup {

void RegisterSkin(const char* module, const unsigned char* data, size_t size);

// Hands the module's skin to the window kit; false (the windows then have no
// layout) when it is missing or unreadable.
bool LoadSkin(const char* module);

}  // namespace ycsetup
