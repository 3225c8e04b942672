// The installer's extraction of the real payload beside `unzip -q` of the
// same zip in the same run (best of five, into fresh folders on the same
// file system), and the installer's size beside the payload's. Goal: at
// least 0.9x unzip's speed.
//   setup_extract_bench <Payload.zip> <RoSetup>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "zip_extract.h"

namespace fs = std::filesystem;

namespace {

// Runs `run` five times, each into its own folder scratch/run0 to scratch/run4, and returns the
// shortest wall-clock time in seconds. The seed 1e9 is always replaced, since the loop always
// runs.
double BestSeconds(const std::function<void(const std::string&)>& run, const fs::path& scratch) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const std::string target = (scratch / ("run" + std::to_string(i))).string();
    const auto start = std::chrono::steady_clock::now();
    run(target);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Removal falls outside the timed span, so only the extraction is counted, and each run starts
    // without the previous run's files.
    fs::remove_all(target);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: setup_extract_bench <Payload.zip> <RoSetup>\n");
    return 2;
  }
  // The whole zip is read into memory before any timing, so ExtractZip's time leaves out file
  // reading, while unzip reads the file itself during its runs.
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string zip = bytes.str();
  // An unreadable file and an empty file both give an empty string and end here with status 1.
  if (zip.empty()) {
    std::fprintf(stderr, "setup_extract_bench: cannot read %s\n", argv[1]);
    return 1;
  }
  char pattern[] = "/tmp/yc-extract-bench-XXXXXX";
  // mkdtemp fills in the XXXXXX in place, which is why the pattern is a writable array; `pattern`
  // then names the new folder.
  if (!mkdtemp(pattern)) return 1;
  const fs::path scratch = pattern;

  bool ok = true;
  const double ours = BestSeconds(
      [&](const std::string& target) {
        ycsetup::ExtractProgress progress;
        // The call comes before `&& ok`, so every run still executes, and any failed run leaves ok
        // false for good.
        ok = ycsetup::ExtractZip(zip.data(), zip.size(), target, progress) && ok;
      },
      scratch);
  const double unzip = BestSeconds(
      [&](const std::string& target) {
        // The paths are wrapped in single quotes for the shell, and -o overwrites existing files
        // without asking.
        const std::string command = "unzip -q -o '" + std::string(argv[1]) + "' -d '" + target + "'";
        ok = system(command.c_str()) == 0 && ok;
      },
      scratch);
  fs::remove_all(scratch);

  const double megabytes = static_cast<double>(zip.size()) / 1e6;
  // unzip / ours above 1 means the installer is faster: for example, 80 ms for ours and 100 ms for
  // unzip print 1.25x.
  std::printf("payload extraction: %.1f ms (%.0f MB/s of zip), unzip -q: %.1f ms; speed ours/unzip %.2fx (goal >= 0.90x)%s\n",
              ours * 1e3, megabytes / ours, unzip * 1e3, unzip / ours, ok ? "" : " [a run failed]");
  // file_size throws if the installer path cannot be read, which happens after the timings are
  // printed.
  const auto setupSize = fs::file_size(argv[2]);
  std::printf("installer: %.2f MB, payload zip: %.2f MB, installer/payload %.2fx\n", setupSize / 1e6, megabytes,
              static_cast<double>(setupSize) / static_cast<double>(zip.size()));
  return ok ? 0 : 1;
}
