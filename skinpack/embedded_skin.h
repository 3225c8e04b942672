// The skin archive linked into this library at build time. It is registered
// with the window kit's resource table when the library is loaded, under the
// keys the kit looks it up by.
#pragma once

namespace skinpack {

inline constexpr char kResourceModule[] = "Skinpack";
inline constexpr char kResourceType[] = "ZIPRES";
inline constexpr char kResourceName[] = "IDR_SKIN_ZIPRES";

}  // namespace skinpack
