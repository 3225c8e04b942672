// Extracting a zip held in memory into a folder, as the installer lays out
// its payload. Every entry name is checked before anything is written: an
// absolute name, a "..", "." or empty part, a backslash or an over-long name
// fails the whole extraction, as does a damaged entry (CRC included). Each
// file is written under a temporary name in its own folder and renamed into
// place, so a running program is never truncated; folders are entered without
// following links, so nothing lands outside the target.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace ycsetup {

// Progress that another thread polls.
struct ExtractProgress {
  std::atomic<int> count{0};  // entries of the zip; 0 until it is open
  std::atomic<int> index{0};  // entry being written; == count when done
};

// The owner, group and mode a file has before its first byte is written.
struct FileAccess {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0600;
};

struct ExtractOptions {
  // Permission bits of what is written, whatever the umask: folders and
  // executable files get these, other files these less the execute bits
  // (0755 and 0644 system-wide, 0700 and 0600 for one user's install).
  // Every file has its mode before its first byte.
  unsigned modeMask = 0755;
  // Entries (by name) that get an owner, group and mode of their own, such
  // as a settings file that holds a secret.
  std::map<std::string, FileAccess> access;
};

struct ExtractResult {
  bool ok = false;
  bool damaged = false;              // the zip failed, not the disk
  int error = 0;                     // errno of the write that failed
  std::string entry;                 // the entry it failed on
  std::vector<std::string> written;  // top-level names made or replaced, in order
};

// False when the name may not be written under a target folder.
bool IsSafeEntryName(const std::string& name);

// Extracts into the open folder `target`, entering every folder below it
// without following a link.
ExtractResult ExtractZipAt(const void* data, size_t size, int target, ExtractProgress& progress,
                           const ExtractOptions& options = {});

// The same into the absolute folder `target`, made when missing and entered
// without following a link at its last part, for callers that trust the
// path above it. True when every entry was written.
bool ExtractZip(const void* data, size_t size, const std::string& target, ExtractProgress& progress,
                const ExtractOptions& options = {});

}  // namespace ycsetup
