/*
 * Tests the file helpers against real files in a fresh temporary folder: existence checks, folder
 * creation with either separator, renames that refuse to overwrite, deletion, tree listing and
 * sizes, path splitting, shell folders, opening documents and programs, and launcher writing.
 * UtilkitFiles gives each test its own TempDir and that folder's path as `root`. UtilkitTree
 * builds a tree inside it with links that point outside, and UtilkitShell sets YC_OPENER to a
 * script that records what it was asked to open. Helper functions turn slashes into backslashes,
 * make sparse files, wait for files that started programs write, and parse launchers back by the
 * Desktop Entry rules.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "temp_dir.h"
#include "utilkit.h"

namespace {

namespace fs = std::filesystem;

// Turns each '/' into '\\', so the tests can pass Windows-style paths.
CString Backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return CString(path);
}

// ftruncate extends the file without writing data, so even huge files take little disk space.
// O_TRUNC resets a file that already exists.
bool MakeSparse(const std::string& path, uint64_t size) {
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
  close(fd);
  return ok;
}

// Waits (bounded) for a file that a started program moves into place whole.
std::string WaitForFile(const std::string& path) {
  // Up to 400 tries of 25 ms, which is 10 seconds. Writers rename a finished .tmp file into place,
  // so once the file exists its content is complete.
  for (int i = 0; i < 400 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  return yctest::ReadFile(path);
}

class UtilkitFiles : public ::testing::Test {
 protected:
  yctest::TempDir tmp;
  // Initialized after tmp, because members are initialized in the order they are declared.
  std::string root = tmp.path().string();
};

TEST_F(UtilkitFiles, FileExistsOnlyForReadableRegularFiles) {
  yctest::WriteFile(root + "/f.txt", "x");
  fs::create_directory(root + "/d");
  fs::create_symlink(root + "/f.txt", root + "/link");
  ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
  EXPECT_EQ(UK_IsFileExist(CString(root + "/f.txt")), 1);
  EXPECT_EQ(UK_IsFileExist(Backslashed(root + "/f.txt")), 1);
  // A symlink to a regular file counts as that file; a folder and a FIFO do not.
  EXPECT_EQ(UK_IsFileExist(CString(root + "/link")), 1);
  EXPECT_EQ(UK_IsFileExist(CString(root + "/d")), 0);
  EXPECT_EQ(UK_IsFileExist(CString(root + "/fifo")), 0);
  EXPECT_EQ(UK_IsFileExist(CString(root + "/missing")), 0);
  EXPECT_EQ(UK_IsFileExist(u""), 0);
}

TEST_F(UtilkitFiles, CreatesFoldersWithEitherSeparator) {
  // Only the folders of the path are made; the last part is taken as a file name and is not
  // created.
  UK_CreatePath(Backslashed(root + "/a/b/c.png"));
  EXPECT_TRUE(fs::is_directory(root + "/a/b"));
  EXPECT_FALSE(fs::exists(root + "/a/b/c.png"));
  UK_CreateDir(CString(root + "/p/q"));
  EXPECT_TRUE(fs::is_directory(root + "/p/q"));
  UK_CreateDir(Backslashed(root + "/x/y/"));
  EXPECT_TRUE(fs::is_directory(root + "/x/y"));
  // Separators may be mixed, and a trailing one is allowed.
  UK_CreateDir(CString(root + "/m\\n/o\\"));
  EXPECT_TRUE(fs::is_directory(root + "/m/n/o"));
  UK_CreateDir(CString(root + "/x/y//"));
  EXPECT_TRUE(fs::is_directory(root + "/x/y"));
  // Counts the entries before the calls with empty paths, to show that those calls create nothing.
  const auto before = std::distance(fs::recursive_directory_iterator(root), {});
  UK_CreateDir(u"");
  UK_CreatePath(u"");
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(root), {}), before);
}

TEST_F(UtilkitFiles, RenamesNeverReplaceAnExistingTarget) {
  yctest::WriteFile(root + "/old.txt", "old");
  yctest::WriteFile(root + "/taken.txt", "taken");
  // The target exists, so the call returns 0 and leaves both files unchanged.
  EXPECT_EQ(UK_FileRename(CString(root + "/old.txt"), CString(root + "/taken.txt")), 0);
  EXPECT_EQ(yctest::ReadFile(root + "/old.txt"), "old");
  EXPECT_EQ(yctest::ReadFile(root + "/taken.txt"), "taken");
  EXPECT_EQ(UK_FileRename(Backslashed(root + "/old.txt"), Backslashed(root + "/new.txt")), 1);
  EXPECT_EQ(yctest::ReadFile(root + "/new.txt"), "old");
  EXPECT_FALSE(fs::exists(root + "/old.txt"));
  // The source is gone by now, so the call returns 0.
  EXPECT_EQ(UK_FileRename(CString(root + "/old.txt"), CString(root + "/other.txt")), 0);

  fs::create_directories(root + "/dir/sub");
  fs::create_directory(root + "/emptydir");
  // Even an empty folder is not replaced as a target.
  EXPECT_EQ(UK_FolderRename(CString(root + "/dir/"), CString(root + "/emptydir/")), 0);
  EXPECT_TRUE(fs::is_directory(root + "/dir/sub"));
  EXPECT_EQ(UK_FolderRename(Backslashed(root + "/dir/"), CString(root + "/moved")), 1);
  EXPECT_TRUE(fs::is_directory(root + "/moved/sub"));
}

TEST_F(UtilkitFiles, DeletesFilesOnly) {
  yctest::WriteFile(root + "/f", "x");
  fs::create_directory(root + "/d");
  EXPECT_EQ(UK_DeleteFile(Backslashed(root + "/f")), 1);
  EXPECT_FALSE(fs::exists(root + "/f"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(UK_DeleteFile(CString(root + "/f")), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_EQ(UK_DeleteFile(CString(root + "/d")), 0);
  EXPECT_TRUE(fs::is_directory(root + "/d"));
}

// A tree with a link to a folder outside it, a link to a file outside it, and
// a sibling whose name starts with the tree's own name.
class UtilkitTree : public UtilkitFiles {
 protected:
  void SetUp() override {
    fs::create_directories(root + "/foo/sub/deeper");
    yctest::WriteFile(root + "/foo/a.txt", "aaaa");
    yctest::WriteFile(root + "/foo/sub/b.bin", "bb");
    yctest::WriteFile(root + "/foo/sub/deeper/c", "c");
    fs::create_directories(root + "/outside/inner");
    yctest::WriteFile(root + "/outside/keep.txt", "keep");
    yctest::WriteFile(root + "/outside/inner/keep2.txt", "keep2");
    // The links and foo-bar are there to show that walking and deleting the tree do not follow
    // links out of it, and do not match the sibling by its shared "foo" prefix.
    fs::create_directory_symlink(root + "/outside", root + "/foo/sub/to-outside");
    fs::create_symlink(root + "/outside/keep.txt", root + "/foo/keep-link");
    fs::create_directory(root + "/foo-bar");
    yctest::WriteFile(root + "/foo-bar/sibling.txt", "sibling");
  }
  bool OutsideIntact() const {
    return yctest::ReadFile(root + "/outside/keep.txt") == "keep" &&
           yctest::ReadFile(root + "/outside/inner/keep2.txt") == "keep2" &&
           yctest::ReadFile(root + "/foo-bar/sibling.txt") == "sibling";
  }
};

TEST_F(UtilkitTree, TravelListsEachFolderBeforeItsTreeAndFollowsNoLink) {
  // With or without the trailing separator, the entries come back with the "/foo/" prefix.
  for (const std::string& top : {root + "/foo/", root + "/foo"}) {
    std::vector<CString> list = {u"stale"};
    ASSERT_EQ(UK_TravelFolder(CString(top), list), 1);
    const std::string p = root + "/foo/";
    // Folders end in '/' and come before their contents. The link to-outside is listed as a plain
    // entry, and nothing behind it appears.
    const std::vector<CString> expected = {
        CString(p + "a.txt"),           CString(p + "keep-link"),  CString(p + "sub/"),
        CString(p + "sub/b.bin"),       CString(p + "sub/deeper/"), CString(p + "sub/deeper/c"),
        CString(p + "sub/to-outside")};
    EXPECT_EQ(list, expected) << top;
  }
  std::vector<CString> list = {u"stale"};
  // A missing folder returns 0 and empties the list.
  EXPECT_EQ(UK_TravelFolder(CString(root + "/missing/"), list), 0);
  EXPECT_TRUE(list.empty());
  // The caller's separators are kept in front of each entry.
  ASSERT_EQ(UK_TravelFolder(Backslashed(root + "/foo/sub\\"), list), 1);
  EXPECT_EQ(list.front(), Backslashed(root + "/foo/sub/b.bin"));
}

TEST_F(UtilkitTree, FolderLengthCountsRegularFilesInsideOnly) {
  // 7 = a.txt (4) + b.bin (2) + c (1). Neither link adds the size of what it points at.
  EXPECT_EQ(UK_GetFolderLength(CString(root + "/foo/")), 7u);
  EXPECT_EQ(UK_GetFolderLength(CString(root + "/foo")), 7u);
  EXPECT_EQ(UK_GetFolderLength(Backslashed(root + "/foo/")), 7u);
  EXPECT_EQ(UK_GetFolderLength(CString(root + "/missing/")), 0u);
  EXPECT_EQ(UK_GetFileLength(CString(root + "/foo/a.txt")), 4u);
  // For a folder, the file length is 0.
  EXPECT_EQ(UK_GetFileLength(CString(root + "/foo/sub")), 0u);
  EXPECT_EQ(UK_GetFileLength(CString(root + "/missing")), 0u);
}

TEST_F(UtilkitTree, DeletionRemovesLinksNeverWhatTheyPointAt) {
  for (const std::string& form : {std::string("/foo"), std::string("/foo/")}) {
    SCOPED_TRACE(form);
    EXPECT_EQ(UK_DeleteDirectory(Backslashed(root + form)), 1);
    // symlink_status is used so that a leftover link named foo would still be seen.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/foo")));
    EXPECT_TRUE(OutsideIntact());
    // Cleared so that SetUp can rebuild the whole fixture for the second form.
    fs::remove_all(root + "/foo-bar");
    fs::remove_all(root + "/outside");
    SetUp();
  }
}

TEST_F(UtilkitTree, DeletionRefusesLinksAndUnsafePaths) {
  fs::create_directory_symlink(root + "/outside", root + "/top-link");
  // A folder path that is itself a link is refused, and the link stays.
  EXPECT_EQ(UK_DeleteDirectory(CString(root + "/top-link/")), 0);
  EXPECT_TRUE(fs::is_symlink(root + "/top-link"));
  const std::string cwd = fs::current_path();
  // Working in root makes a relative "foo" name the real tree, so a 0 result shows a refusal and
  // not a missing folder.
  fs::current_path(root);
  // Refused here: empty and relative paths, the root in several spellings, and paths that climb
  // with "..".
  for (const char16_t* path : {u"", u"foo", u"foo/", u".\\foo\\", u"/", u"\\", u"//", u"/.", u"/tmp/..", u"../"}) {
    EXPECT_EQ(UK_DeleteDirectory(path), 0) << CString(path);
  }
  fs::current_path(cwd);
  EXPECT_EQ(UK_DeleteDirectory(CString(root + "/missing/")), 0);
  EXPECT_TRUE(fs::exists(root + "/foo/a.txt"));
  EXPECT_TRUE(OutsideIntact());
}

TEST_F(UtilkitFiles, SizesAreSixtyFourBit) {
  // 5 GiB, a size that does not fit in 32 bits.
  const uint64_t five = 5ull << 30;
  if (!MakeSparse(root + "/big", five) || !MakeSparse(root + "/big2", five)) GTEST_SKIP() << "no sparse files here";
  EXPECT_EQ(UK_GetFileLength(CString(root + "/big")), five);
  // Root holds only the two files, so the folder length is 10 GiB.
  EXPECT_EQ(UK_GetFolderLength(CString(root + "/")), 2 * five);
}

TEST(UtilkitFolderLength, SumsSaturate) {
  // tmpfs holds sparse files of 2^62 bytes; five of them overflow 64 bits.
  char pattern[] = "/dev/shm/yctest-XXXXXX";
  if (!mkdtemp(pattern)) GTEST_SKIP() << "no /dev/shm";
  const std::string dir = pattern;
  bool made = true;
  // 5 x 2^62 is more than 2^64 = 4 x 2^62, so the true sum does not fit in 64 bits.
  for (int i = 0; i < 5 && made; ++i) made = MakeSparse(dir + "/s" + std::to_string(i), 1ull << 62);
  const uint64_t total = UK_GetFolderLength(CString(dir + "/"));
  // Removed before the skip check, so the folder is never left behind.
  fs::remove_all(dir);
  if (!made) GTEST_SKIP() << "the file system refuses 2^62-byte files";
  // The sum stops at UINT64_MAX; wrapping around would give 2^62.
  EXPECT_EQ(total, UINT64_MAX);
}

TEST(UtilkitPathParts, SplitAtTheLastSeparatorOfEitherKind) {
  struct Case { const char16_t* path; const char16_t* name; const char16_t* dir; const char16_t* last; const char16_t* ext; };
  for (const Case& c : {
           // The last dir is one level above the dir, for example "C:\\x\\y.txt" gives "C:\\x\\"
           // and then "C:\\". The extension is taken only from the name after the last separator,
           // so "C:\\a.b\\file" has none.
           Case{u"C:\\x\\y.txt", u"y.txt", u"C:\\x\\", u"C:\\", u".txt"},
           Case{u"a/b/q.html", u"q.html", u"a/b/", u"a/", u".html"},
           Case{u"y.txt", u"y.txt", u"", u"", u".txt"},
           Case{u"C:\\x\\y\\z.txt", u"z.txt", u"C:\\x\\y\\", u"C:\\x\\", u".txt"},
           Case{u"C:\\x\\y\\", u"", u"C:\\x\\y\\", u"C:\\x\\", u""},
           Case{u"C:\\z.txt", u"z.txt", u"C:\\", u"", u".txt"},
           Case{u"/home/u\\docs/r.pdf", u"r.pdf", u"/home/u\\docs/", u"/home/u\\", u".pdf"},
           Case{u"C:\\a.b\\file", u"file", u"C:\\a.b\\", u"C:\\", u""},
           Case{u"/opt/app.d/run", u"run", u"/opt/app.d/", u"/opt/", u""},
           Case{u"archive.tar.gz", u"archive.tar.gz", u"", u"", u".gz"},
           Case{u"README", u"README", u"", u"", u""},
           Case{u"", u"", u"", u"", u""},
       }) {
    const CString path(c.path);
    EXPECT_EQ(UK_GetFileName(path), c.name) << path;
    EXPECT_EQ(UK_GetFileDir(path), c.dir) << path;
    EXPECT_EQ(UK_GetLastDir(path), c.last) << path;
    EXPECT_EQ(UK_GetFileExtensions(path), c.ext) << path;
  }
}

TEST(UtilkitShellFolders, LieUnderTheSysrootAndEndWithASeparator) {
  // The test environment has to set YC_SYSROOT.
  const CString sysroot(getenv("YC_SYSROOT"));
  ASSERT_FALSE(sysroot.IsEmpty());
  for (const CString& dir : {UK_GetDocumentDir(), UK_GetDesktopDir(), UK_GetQuickLaunchDir(), UK_GetProgramFilesDir(),
                             UK_GetFontsDir(), UK_GetCommonStartMenuDir(), UK_GetTempDir()}) {
    EXPECT_EQ(dir.Left(sysroot.GetLength()), sysroot) << dir;
    EXPECT_EQ(dir.Right(1), u"/") << dir;
  }
  EXPECT_EQ(UK_GetTempDir().Right(6), u"/Temp/");
  // The test program's folder, not the library's.
  const CString app = UK_GetApplicationDir();
  // The expected folder comes from /proc/self/exe and ends with a separator.
  EXPECT_EQ(app, CString(fs::read_symlink("/proc/self/exe").parent_path().string() + "/"));
}

class UtilkitShell : public UtilkitFiles {
 protected:
  void SetUp() override {
    // The desktop's opener is replaced by a script that records its argument
    // and the folder it was started in.
    opener = root + "/opener.sh";
    // The script writes a .tmp file and then renames it, so WaitForFile never reads a half-written
    // record of "argument|working folder".
    yctest::WriteFile(opener, "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$PWD\" > \"" + root + "/opened.tmp\"\nmv \"" +
                                  root + "/opened.tmp\" \"" + root + "/opened\"\n");
    chmod(opener.c_str(), 0755);
    setenv("YC_OPENER", opener.c_str(), 1);
  }
  // Unset so that later tests do not inherit the recording script.
  void TearDown() override { unsetenv("YC_OPENER"); }
  std::string Opened() {
    const std::string text = WaitForFile(root + "/opened");
    // Removed so that the next call waits for a new record.
    fs::remove(root + "/opened");
    return text;
  }
  std::string opener;
};

TEST_F(UtilkitShell, PassesUrlsWholeAndOpensDocumentsInTheirFolder) {
  // Spaces, quotes, '&', ';' and '~' must all reach the opener unchanged, as one argument.
  const std::string url = "https://example.com/a b?x=1&y=\"2\";rm -rf ~";
  EXPECT_EQ(UK_ShellExecute(CString(url)), 1);
  // Compares only the URL and the '|', because the working folder that follows is not fixed for
  // URLs.
  EXPECT_EQ(Opened().substr(0, url.size() + 1), url + "|");
  EXPECT_EQ(UK_ShellExecute(u"www.example.com"), 1);
  EXPECT_EQ(Opened().substr(0, 23), "http://www.example.com|");
  fs::create_directory(root + "/docs");
  yctest::WriteFile(root + "/docs/read me.txt", "x");
  EXPECT_EQ(UK_ShellExecute(Backslashed(root + "/docs/read me.txt")), 1);
  // A document is opened with its own folder as the working folder, and the backslashes come out
  // as slashes.
  EXPECT_EQ(Opened(), root + "/docs/read me.txt|" + root + "/docs");
}

TEST_F(UtilkitShell, StartsExecutablesInTheirOwnFolder) {
  fs::create_directory(root + "/bin dir");
  const std::string program = root + "/bin dir/tool";
  yctest::WriteFile(program, "#!/bin/sh\npwd > \"" + root + "/ran.tmp\"\nmv \"" + root + "/ran.tmp\" \"" + root + "/ran\"\n");
  chmod(program.c_str(), 0755);
  EXPECT_EQ(UK_ShellExecute(CString(program)), 1);
  // An executable is run directly with its folder as the working folder; pwd ends its output with
  // a newline.
  EXPECT_EQ(WaitForFile(root + "/ran"), root + "/bin dir\n");
}

// Reads a launcher back by the Desktop Entry rules: string escapes, then the
// Exec quoting, then "%%".
std::map<std::string, std::string> ReadLauncher(const std::string& path) {
  std::map<std::string, std::string> keys;
  std::istringstream in(yctest::ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    // The key is everything before the first '='; lines without one are skipped.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value;
    for (size_t i = eq + 1; i < line.size(); ++i) {
      // A backslash at the very end of the line is kept as it stands.
      if (line[i] != '\\' || i + 1 == line.size()) {
        value += line[i];
        continue;
      }
      const char e = line[++i];
      // \s, \n, \t and \r become their characters; any other escaped character stands for itself,
      // so "\\\\" gives one backslash.
      value += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
    }
    keys[line.substr(0, eq)] = value;
  }
  return keys;
}

// Splits Exec at spaces outside double quotes. Inside quotes a backslash takes the next character
// literally. Afterwards "%%" becomes "%" in each argument, so `"a b" 50%%` gives {"a b", "50%"}.
std::vector<std::string> SplitExec(const std::string& exec) {
  std::vector<std::string> argv;
  std::string arg;
  bool inArg = false, quoted = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') quoted = false;
      else if (c == '\\' && i + 1 < exec.size()) arg += exec[++i];
      else arg += c;
    } else if (c == ' ') {
      if (inArg) argv.push_back(arg);
      arg.clear();
      inArg = false;
    } else {
      inArg = true;
      // A quote opens quoted text without ending the argument, so text around it joins the same
      // argument.
      if (c == '"') quoted = true;
      else arg += c;
    }
  }
  if (inArg) argv.push_back(arg);
  for (std::string& a : argv) {
    std::string plain;
    for (size_t i = 0; i < a.size(); ++i) {
      plain += a[i];
      // Skips the second '%' of a pair.
      if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '%') ++i;
    }
    a = plain;
  }
  return argv;
}

TEST_F(UtilkitFiles, LauncherParsesBackToTheSameCommand) {
  // The target holds a space, quotes, '$', backticks, '%' and non-ASCII text, so every escape rule
  // is exercised.
  const std::string target = root + "/Program \"Files\"/$app`x` 100%/云手机.sh";
  const CString arguments = u"--flag \"two words\" back\\slash \"quote\\\"d\" new\nline 50% $HOME ;|&";
  const CString icon = CString(root + "/icons/app.png");
  const std::string link = root + "/Desktop/new/曜川 云手机.lnk";
  // Asked for a .lnk, the call writes a .desktop file of the same name in that folder instead,
  // making the folders it needs.
  ASSERT_EQ(UK_CreateFileLnk(Backslashed(target), Backslashed(link), arguments, icon), 1);

  const std::string written = root + "/Desktop/new/曜川 云手机.desktop";
  ASSERT_TRUE(fs::exists(written));
  EXPECT_FALSE(fs::exists(link));
  // The launcher's mode must be exactly 0755.
  EXPECT_EQ(fs::status(written).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  const auto keys = ReadLauncher(written);
  EXPECT_EQ(keys.at("Name"), "曜川 云手机");
  // Path holds the target's own folder.
  EXPECT_EQ(keys.at("Path"), root + "/Program \"Files\"/$app`x` 100%");
  EXPECT_EQ(keys.at("Icon"), root + "/icons/app.png");
  // A program whose path holds "%" starts through env: desktops look for
  // the program before they undo the doubled "%".
  const std::vector<std::string> expected = {"/usr/bin/env", target,     "--flag", "two words", "back\\slash",
                                             "quote\"d",     "new\nline", "50%",    "$HOME",     ";|&"};
  EXPECT_EQ(SplitExec(keys.at("Exec")), expected);

  // Rewriting replaces the launcher; a name that is only the extension is refused.
  ASSERT_EQ(UK_CreateFileLnk(CString(target), CString(written), u"", u""), 1);
  EXPECT_EQ(SplitExec(ReadLauncher(written).at("Exec")), (std::vector<std::string>{"/usr/bin/env", target}));
  EXPECT_EQ(ReadLauncher(written).count("Icon"), 0u);
  EXPECT_EQ(UK_CreateFileLnk(CString(target), CString(root + "/.lnk"), u"", u""), 0);
}

}  // namespace
