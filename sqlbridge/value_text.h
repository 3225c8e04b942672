// Values as the server sent them, turned into text.
#pragma once

#include "base/cstring.h"

namespace sb {

// All of the value's bytes as UTF-16; what is not UTF-8 reads as U+FFFD, as
// the general conversion reads it.
CString FromServerText(const char* bytes, unsigned long length);

}  // namespace sb
