// The skin archive linked into this library at build time.
#pragma once

#include <cstddef>

namespace skinpack {

struct ArchiveBytes {
  const unsigned char* data;
  size_t size;
};

ArchiveBytes EmbeddedSkinArchive();

}  // namespace skinpack
