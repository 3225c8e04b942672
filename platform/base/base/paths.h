// Paths as the suite writes them: both "\" and "/" are read as separators,
// "/" is the one written.
#pragma once

#include <string>
#include <string_view>

namespace yc {

inline bool IsPathSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// The path as the file system takes it: read up to the first NUL, every "\"
// turned into "/", encoded as UTF-8. False (and `out` empty) when the text is
// not valid UTF-16, so a path is never silently altered.
bool ToNativePath(std::u16string_view path, std::string& out);

// The folder of the running program (not of a library), ending with "/";
// empty when the kernel cannot tell.
std::string ApplicationDir();

// The folder part of a native path, up to and including the last "/"
// (empty when there is none).
std::string_view DirOf(std::string_view path);

}  // namespace yc
