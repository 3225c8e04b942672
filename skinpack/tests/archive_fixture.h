// Access to the built skin archive and small zips made on the fly.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace skintest {

// The archive the build produced (the bytes embedded in libSkinpack.so).
const std::string& BuiltArchive();

// Every entry of a zip held in memory: name -> bytes (folders map to "").
std::map<std::string, std::string> ZipEntries(const std::string& zip);

// A zip holding the given entries, written by the skin's own zip writer.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace skintest
