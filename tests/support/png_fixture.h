// Pictures for the tests of image size checks.
#pragma once

#include <cstdint>
#include <string>

namespace yctest {

// A valid PNG of `width` x `height` black pixels at one bit each: a few
// kilobytes that decode to width * height pixels (20000 x 20000 is about
// 50 KB).
std::string BlackPng(uint32_t width, uint32_t height);

}  // namespace yctest
