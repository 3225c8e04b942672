// Buffers of many megabytes that are about to be filled (a list answer of
// 100,000 phones, its UTF-16 text, the records read from it).
#pragma once

#include <cstddef>

namespace yc {

// Asks the kernel to back [data, data + bytes) with 2 MiB pages where it
// can. The first touch of each fresh 4 KiB page traps into the kernel, and
// on a virtual machine that costs microseconds, more than filling the page:
// a buffer of tens of megabytes spends most of its time there. A hint only:
// small buffers and systems without large pages are left as they are.
void PreferLargePages(const void* data, size_t bytes);

}  // namespace yc
