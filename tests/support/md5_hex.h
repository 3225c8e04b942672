// The MD5 of some bytes as the object storage writes it in its tags.
#pragma once

#include <string>

namespace yctest {

// 32 upper-case hex digits.
std::string UpperHexMd5(const std::string& bytes);

}  // namespace yctest
