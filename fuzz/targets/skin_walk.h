// Reading a skin file as the window kit does: the XML tree, then every
// attribute value through each of the kit's attribute parsers.
#pragma once

#include <string>

namespace ycfuzz {

void ReadSkinXml(const std::string& bytes);

}  // namespace ycfuzz
