// Nimbrel and Skylet run from a folder of their own, as installed, for the
// tests and benchmarks that drive the real programs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace yctest {

// Copies Nimbrel, its libraries, Service.ini and Skylet (when built) from
// `dist` into `folder`: the program writes Config.ini and cache/ beside itself.
void InstallNimbrel(const std::filesystem::path& dist, const std::filesystem::path& folder);

// Starts `program` with this process's environment less QT_QPA_PLATFORM,
// YC_SYSROOT and DISPLAY, plus `settings` ("NAME=value"). What it prints goes
// to output.log beside it, for a failure's report. -1 when it cannot start.
pid_t StartInstalled(const std::filesystem::path& program, const std::vector<std::string>& settings);

}  // namespace yctest
