// Base64 with the standard alphabet and "=" padding, no line breaks.
#pragma once

#include <string>
#include <string_view>

namespace uk {

std::string Base64Encode(std::string_view bytes);
// Decodes up to the first "=" or the first character outside the alphabet;
// a trailing group of two or three characters still gives its bytes.
std::string Base64Decode(std::string_view text);

}  // namespace uk
