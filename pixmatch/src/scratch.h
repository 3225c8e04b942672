// The scratch folder "Temp/Pixwork/" under the current directory, where the
// screen operations leave their capture ("tmp.png") and marked pictures.
#pragma once

#include <mutex>
#include <string>

namespace pixmatch {

// Held for the whole of any operation that uses the scratch files, so two
// threads of one process never overwrite each other's capture.
std::mutex& ScratchLock();

bool CreateScratchFolder();
std::string ScratchFile(const char* name);

}  // namespace pixmatch
