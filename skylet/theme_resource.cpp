// The skin archive, built by theme_pack and linked into the program as
// resource 130 of type "THEME".
#include "uicore/resource_registry.h"

asm(".section .rodata\n"
    ".balign 16\n"
    "skylet_theme_zip_start:\n"
    ".incbin \"" SKYLET_THEME_ZIP "\"\n"
    "skylet_theme_zip_end:\n"
    ".previous\n");

extern "C" const unsigned char skylet_theme_zip_start[];
extern "C" const unsigned char skylet_theme_zip_end[];

namespace {

const bool kRegistered = [] {
  uicore::RegisterResource("", "THEME", "130", skylet_theme_zip_start,
                           size_t(skylet_theme_zip_end - skylet_theme_zip_start));
  return true;
}();

}  // namespace
