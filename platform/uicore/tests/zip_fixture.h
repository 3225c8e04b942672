// Builds small zip archives in memory for the tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace uitest {

// Entries as (name, bytes); deflated, no password.
std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries);
// A PNG of the given size filled with one ARGB colour.
std::string MakePng(int w, int h, unsigned argb);

}  // namespace uitest
