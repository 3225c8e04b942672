// Extracting a zip held in memory into a folder, as the installer lays out
// its payload. Every entry name is checked before anything is written: an
// absolute name, a "..", "." or empty part, a backslash or an over-long name
// fails the whole extraction, as does a damaged entry (CRC included). Each
// file is written under a temporary name in its own folder and renamed into
// place, so a running program is never truncated; folders are entered without
// following links, so nothing lands outside the target.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace ycsetup {

// Progress that another thread polls.
struct ExtractProgress {
  std::atomic<int> count{0};  // entries of the zip; 0 until it is open
  std::atomic<int> index{0};  // entry being written; == count when done
};

struct ExtractOptions {
  // Permission bits of what is written, whatever the umask: folders and
  // executable files get these, other files these less the execute bits
  // (0755 and 0644 system-wide, 0700 and 0600 for one user's install).
  unsigned modeMask = 0755;
  // The target folder must belong to this process's user once it is
  // entered: a folder someone else made or swapped in meanwhile fails it.
  bool ownTarget = false;
};

// False when the name may not be written under a target folder.
bool IsSafeEntryName(const std::string& name);

// `target` is an absolute folder (created when missing). True when every
// entry was written.
bool ExtractZip(const void* data, size_t size, const std::string& target, ExtractProgress& progress,
                const ExtractOptions& options = {});

}  // namespace ycsetup
