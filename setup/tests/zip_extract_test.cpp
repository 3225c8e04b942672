// Extraction of zips made here: what lands where with which modes, and what
// fails the whole extraction without writing outside the target.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <minizip/zip.h>

#include "temp_dir.h"
#include "zip_extract.h"

// Declared so that posix_spawn further down can hand the spawned program this process's own
// environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using ycsetup::ExtractProgress;
using ycsetup::ExtractZip;

// One entry for MakeZip: its name inside the zip, its contents and its permission bits; a name
// ending in "/" becomes a folder entry and should carry no bytes.
struct ZipEntry {
  std::string name;
  std::string bytes;
  unsigned mode = 0644;  // a folder when the name ends with "/"
};

// A zip as a Unix zip tool writes it, read back as bytes.
std::string MakeZip(const std::vector<ZipEntry>& entries) {
  yctest::TempDir dir;
  const std::string path = dir.file("made.zip");
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  for (const ZipEntry& e : entries) {
    const bool folder = !e.name.empty() && e.name.back() == '/';
    zip_fileinfo info{};
    // The upper 16 bits hold the Unix file type and mode, and 0x10 is the MS-DOS folder attribute;
    // a 0755 file gives (0x8000 | 0x1ED) << 16 = 0x81ED0000.
    info.external_fa = (static_cast<uLong>((folder ? S_IFDIR : S_IFREG) | e.mode) << 16) | (folder ? 0x10 : 0);
    // Folders are stored with method 0, files deflated at level 6; -MAX_WBITS writes raw deflate
    // as zip requires, and the made-by value (3 << 8) | 20 names Unix as the host, so readers take
    // the upper attribute bits as a mode.
    zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, folder ? 0 : Z_DEFLATED,
                            folder ? 0 : 6, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                            (3 << 8) | 20, 0, 0);
    // Empty entries get no write call at all.
    if (!e.bytes.empty()) zipWriteInFileInZip(zip, e.bytes.data(), static_cast<unsigned>(e.bytes.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  return yctest::ReadFile(path);
}

// Extracts with the given mode mask, 0755 by default, and on success also checks that progress
// reached the entry count, so every entry was reported.
bool Extract(const std::string& zip, const std::string& target, unsigned mask = 0755) {
  ExtractProgress progress;
  ycsetup::ExtractOptions options;
  options.modeMask = mask;
  const bool ok = ExtractZip(zip.data(), zip.size(), target, progress, options);
  if (ok) {
    EXPECT_EQ(progress.index.load(), progress.count.load());
  }
  return ok;
}

// lstat reports a link itself rather than what it points to; if lstat fails the zeroed stat yields
// 0.
unsigned ModeOfPath(const fs::path& p) {
  struct stat st{};
  lstat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(ZipExtract, LaysOutNestedAndEmptyFoldersWithTheirModes) {
  yctest::TempDir dir;
  const std::string target = dir.dir() + "app/yaochuan";
  const std::string zip = MakeZip({{"Nimbrel", "client", 0755},
                                   {"Service.ini", "[Storage]\n", 0644},
                                   {"Skylet/", "", 0755},
                                   {"Skylet/Skylet", "viewer", 0755},
                                   {"deep/er/file.txt", "x", 0600},
                                   {"empty/", "", 0755}});
  ASSERT_TRUE(Extract(zip, target));
  EXPECT_EQ(yctest::ReadFile(target + "/Nimbrel"), "client");
  EXPECT_EQ(yctest::ReadFile(target + "/Skylet/Skylet"), "viewer");
  EXPECT_EQ(yctest::ReadFile(target + "/deep/er/file.txt"), "x");
  EXPECT_TRUE(fs::is_directory(target + "/empty"));
  EXPECT_EQ(ModeOfPath(target + "/Nimbrel"), 0755u);
  EXPECT_EQ(ModeOfPath(target + "/Service.ini"), 0644u);
  EXPECT_EQ(ModeOfPath(target + "/Skylet/Skylet"), 0755u);
  // No temporary file is left behind.
  for (const auto& e : fs::recursive_directory_iterator(target))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();

  // One user's install: nothing readable by others.
  const std::string mine = dir.dir() + "mine";
  // The mask is applied to each stored mode: 0644 & 0700 gives 0600 and 0755 & 0700 gives 0700,
  // for files and folders alike.
  ASSERT_TRUE(Extract(zip, mine, 0700));
  EXPECT_EQ(ModeOfPath(mine + "/Service.ini"), 0600u);
  EXPECT_EQ(ModeOfPath(mine + "/Nimbrel"), 0700u);
  EXPECT_EQ(ModeOfPath(mine + "/Skylet"), 0700u);
}

TEST(ZipExtract, ReplacesOldFilesAndKeepsOthers) {
  yctest::TempDir dir;
  const std::string target = dir.dir() + "t";
  fs::create_directories(target);
  yctest::WriteFile(target + "/Nimbrel", "old");
  yctest::WriteFile(target + "/Config.ini", "mine");
  ASSERT_TRUE(Extract(MakeZip({{"Nimbrel", "new", 0755}}), target));
  EXPECT_EQ(yctest::ReadFile(target + "/Nimbrel"), "new");
  EXPECT_EQ(yctest::ReadFile(target + "/Config.ini"), "mine");
}

// A zip with no entries still succeeds, reports a count of 0 and creates the target folder.
TEST(ZipExtract, AZipWithoutEntriesSucceedsAtOnce) {
  yctest::TempDir dir;
  ExtractProgress progress;
  const std::string zip = MakeZip({});
  EXPECT_TRUE(ExtractZip(zip.data(), zip.size(), dir.dir() + "t", progress));
  EXPECT_EQ(progress.count.load(), 0);
  EXPECT_TRUE(fs::is_directory(dir.dir() + "t"));
}

TEST(ZipExtract, DamagedZipsFail) {
  // The first entry's data starts after a 30-byte local header and its 5-byte name, at offset 35,
  // so offset 40 lands in its compressed bytes.
  const std::string good = MakeZip({{"a.txt", std::string(5000, 'a') + "tail"}, {"b.txt", "b"}});
  std::string crc = good;
  // The stored CRC of the first entry sits at offset 14 of its local header.
  crc[14] = static_cast<char>(crc[14] ^ 0x5A);
  std::string data = good;
  data[40] = static_cast<char>(data[40] ^ 0xFF);  // inside the compressed bytes
  // Cutting the last 30 bytes removes the 22-byte end-of-central-directory record, which sits at
  // the end of a zip without a comment.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"empty", ""},
               {"not a zip", "hello, this is no zip at all"},
               {"truncated header", good.substr(0, 20)},
               {"no central directory", good.substr(0, good.size() - 30)},
               {"damaged CRC", crc},
               {"damaged data", data}};
  for (const Case& c : cases) {
    yctest::TempDir dir;
    EXPECT_FALSE(Extract(c.bytes, dir.dir() + "t")) << c.what;
  }
}

TEST(ZipExtract, UnsafeNamesFailTheWholeExtractionAndWriteNothingOutside) {
  // Parent steps, an absolute path, backslash separators, empty and "." components, a
  // 300-character component, a path of over 1,100 characters, the empty name and "..".
  const std::string names[] = {"../evil", "a/../../evil", "/tmp/evil", "a\\..\\evil", "a//b", "./a", "a/./b",
                               std::string(300, 'n'), "a/" + std::string(1100, 'n'), "", ".."};
  for (const std::string& name : names) {
    EXPECT_FALSE(ycsetup::IsSafeEntryName(name)) << name;
    yctest::TempDir dir;
    const std::string target = dir.dir() + "in/t";
    // A good entry comes first, so the check proves that one bad name fails the whole extraction
    // even after something was written.
    EXPECT_FALSE(Extract(MakeZip({{"first.txt", "1"}, {name, "evil"}}), target)) << name;
    // These are the folders one and two levels above the target, where the parent-step names would
    // land.
    EXPECT_FALSE(fs::exists(dir.dir() + "in/evil"));
    EXPECT_FALSE(fs::exists(dir.dir() + "evil"));
  }
  // Dots are accepted inside a component, and a trailing slash marks a folder.
  for (const char* name : {"a", "a/b/c.txt", "Skylet/", "..a", "a..b/c"})
    EXPECT_TRUE(ycsetup::IsSafeEntryName(name)) << name;
}

TEST(ZipExtract, PlantedLinksAreNeverFollowed) {
  yctest::TempDir dir;
  const std::string target = dir.dir() + "t";
  const std::string outside = dir.dir() + "outside";
  fs::create_directories(target);
  fs::create_directories(outside);
  yctest::WriteFile(outside + "/Nimbrel", "outside file");
  // A folder of the zip planted as a link out of the target.
  fs::create_directory_symlink(outside, target + "/Skylet");
  // The entry would be written through the planted link, so the extraction fails rather than
  // follow it.
  EXPECT_FALSE(Extract(MakeZip({{"Skylet/Skylet", "viewer", 0755}}), target));
  EXPECT_FALSE(fs::exists(outside + "/Skylet"));
  // A file of the zip planted as a link: the link is replaced, its target
  // untouched.
  fs::create_symlink(outside + "/Nimbrel", target + "/Nimbrel");
  // A file entry over a planted link succeeds by replacing the link, which the next three checks
  // confirm.
  ASSERT_TRUE(Extract(MakeZip({{"Nimbrel", "client", 0755}}), target));
  EXPECT_FALSE(fs::is_symlink(target + "/Nimbrel"));
  EXPECT_EQ(yctest::ReadFile(target + "/Nimbrel"), "client");
  EXPECT_EQ(yctest::ReadFile(outside + "/Nimbrel"), "outside file");
}

// Linux refuses writes to a file that is being executed (ETXTBSY), so only putting a new file in
// place of the old one can succeed here.
TEST(ZipExtract, ARunningProgramIsReplacedNotTruncated) {
  yctest::TempDir dir;
  const std::string target = dir.dir() + "t";
  fs::create_directories(target);
  const std::string program = target + "/sleeper";
  fs::copy_file("/bin/sleep", program);
  pid_t pid = -1;
  char arg0[] = "sleeper", arg1[] = "30";
  char* argv[] = {arg0, arg1, nullptr};
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  const std::string replacement = "#!/bin/sh\nexit 0\n";
  EXPECT_TRUE(Extract(MakeZip({{"sleeper", replacement, 0755}}), target));
  EXPECT_EQ(yctest::ReadFile(program), replacement);
  // WNOHANG returns 0 while the child still runs, showing that the sleeper kept its old copy.
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the running program ended";
  // The sleeper is killed and reaped so that no process outlives the test.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST(ZipExtract, ProgressIsSharedWithAPollingThread) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 50; ++i) entries.push_back({"f" + std::to_string(i), std::string(1000, 'x')});
  const std::string zip = MakeZip(entries);
  yctest::TempDir dir;
  ExtractProgress progress;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    EXPECT_TRUE(ExtractZip(zip.data(), zip.size(), dir.dir() + "t", progress));
    done = true;
  });
  int last = 0;
  // The main thread polls while the worker extracts: the index must never go down or exceed the 50
  // entries.
  while (!done) {
    const int index = progress.index.load();
    EXPECT_GE(index, last);
    EXPECT_LE(index, 50);
    last = index;
  }
  // done may turn true before the last index is read, so the final values are checked only after
  // join.
  worker.join();
  EXPECT_EQ(progress.count.load(), 50);
  EXPECT_EQ(progress.index.load(), 50);
}

}  // namespace
