#include "embedded_skin.h"

#include <uicore/resource_registry.h>

// The archive's bytes go into read-only data straight from the file the build
// produced (SKIN_ARCHIVE_PATH); the two hidden symbols bound them.
__asm__(
    ".section .rodata\n"
    ".balign 16\n"
    ".hidden skinpack_archive_begin\n"
    "skinpack_archive_begin:\n"
    ".incbin \"" SKIN_ARCHIVE_PATH "\"\n"
    ".hidden skinpack_archive_end\n"
    "skinpack_archive_end:\n"
    ".previous\n");

extern "C" const unsigned char skinpack_archive_begin[];
extern "C" const unsigned char skinpack_archive_end[];

namespace skinpack {
namespace {

const bool registered = [] {
  uicore::RegisterResource(kResourceModule, kResourceType, kResourceName, skinpack_archive_begin,
                           static_cast<size_t>(skinpack_archive_end - skinpack_archive_begin));
  return true;
}();

}  // namespace
}  // namespace skinpack
