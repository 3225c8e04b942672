// Reads the id map "Skin.xml": a root <Res> whose <xml> (or <Xml>) children
// map a skin id to a file of the archive.
#pragma once

#include <map>
#include <string>

namespace skinpack {

// Fills `ids` (skin id -> path); false when the text is not well-formed XML
// with a <Res> root. Entries without an id or a path are skipped.
bool ReadSkinIdMap(const std::string& xml, std::map<std::string, std::string>& ids);

}  // namespace skinpack
