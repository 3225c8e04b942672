// Folders opened one component at a time: made with their mode whatever the
// umask, never entered through a link (the component at fault named), files
// written whole with their mode, and trees removed without following links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/folder_handle.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(FolderHandle, MakesFoldersWithTheirModeAndEntersNoLink) {
  yctest::TempDir dir;
  const std::string base = dir.dir();
  fs::create_directories(base + "real/inner");
  fs::create_directory_symlink(base + "real", base + "link");
  yctest::WriteFile(base + "file", "x");

  // A strict umask during creation shows that the requested 0755 is applied regardless of it.
  const mode_t saved = umask(077);
  // Both missing components, a and b, are made, so created counts 2.
  const yc::OpenedFolder made = yc::OpenFolderNoLinks(base, base + "real/a/b/", {true, 0755, false});
  umask(saved);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made.created, 2);
  EXPECT_EQ(yctest::ModeOf(base + "real/a"), 0755u);
  EXPECT_EQ(yctest::ModeOf(base + "real/a/b"), 0755u);
  // The second call with 0700 makes nothing and leaves the existing mode as it was.
  EXPECT_EQ(yc::OpenFolderNoLinks(base, base + "real/a/b", {true, 0700, false}).created, 0) << "made only once";
  EXPECT_EQ(yctest::ModeOf(base + "real/a/b"), 0755u) << "an existing folder keeps its mode";

  // Each case gives a path, the fault expected with creation off, and the component that is
  // blamed.
  struct Case {
    std::string path;
    yc::FolderFault fault;
    std::string at;
  } cases[] = {
      {base + "link/inner", yc::FolderFault::kLink, base + "link"},
      {base + "file/x", yc::FolderFault::kNotFolder, base + "file"},
      {base + "real/missing/x", yc::FolderFault::kMissing, base + "real/missing"},
      {base + "real/../real", yc::FolderFault::kSystem, base + "real/.."},
      {"/elsewhere", yc::FolderFault::kSystem, "/elsewhere"},
  };
  // A link is blamed at the link itself, a file as not a folder, a ".." component and a path
  // outside the base as system faults.
  for (const Case& c : cases) {
    const yc::OpenedFolder opened = yc::OpenFolderNoLinks(base, c.path, {false, 0755, false});
    EXPECT_FALSE(opened.ok()) << c.path;
    EXPECT_EQ(opened.fault, c.fault) << c.path;
    EXPECT_EQ(opened.at, c.at) << c.path;
  }
  // With creation off, the missing component must not have been made.
  EXPECT_FALSE(fs::exists(base + "real/missing"));
}

TEST(FolderHandle, WritesWholeFilesWithTheirModeAndRemovesTreesWithoutFollowingLinks) {
  yctest::TempDir dir, outside;
  const std::string base = dir.dir();
  yctest::WriteFile(outside.file("keep"), "theirs");
  // Starting from "/", the temp folder is opened without making anything.
  const yc::OpenedFolder folder = yc::OpenFolderNoLinks("/", base, {false, 0755, false});
  ASSERT_TRUE(folder.ok());

  const mode_t saved = umask(077);
  ASSERT_TRUE(yc::ReplaceFileAt(folder.fd.get(), "a.ini", "first", 0644));
  // Replacing the file keeps the newest content and takes the mode from the latest call, despite
  // the umask.
  ASSERT_TRUE(yc::ReplaceFileAt(folder.fd.get(), "a.ini", "second", 0640));
  umask(saved);
  EXPECT_EQ(yctest::ReadFile(base + "a.ini"), "second");
  EXPECT_EQ(yctest::ModeOf(base + "a.ini"), 0640u);
  std::string read;
  EXPECT_EQ(yc::ReadFileAt(folder.fd.get(), "a.ini", read), yc::ReadResult::kOk);
  EXPECT_EQ(read, "second");
  EXPECT_EQ(yc::ReadFileAt(folder.fd.get(), "none", read), yc::ReadResult::kMissing);
  fs::create_symlink(base + "a.ini", base + "link.ini");
  // A link is refused with an error rather than read through.
  EXPECT_EQ(yc::ReadFileAt(folder.fd.get(), "link.ini", read), yc::ReadResult::kError) << "a link is not read";

  fs::create_directories(base + "tree/deep");
  yctest::WriteFile(base + "tree/deep/f", "x");
  // A link inside the tree points at a folder outside the tree, so removal can be checked for not
  // following it.
  fs::create_directory_symlink(outside.path(), base + "tree/out");
  EXPECT_TRUE(yc::RemoveTreeAt(folder.fd.get(), "tree"));
  EXPECT_FALSE(fs::exists(base + "tree"));
  // The link itself is removed, but the file it led to is untouched.
  EXPECT_EQ(yctest::ReadFile(outside.file("keep")), "theirs");
  // Removing a tree that no longer exists still reports success, but ".." is refused.
  EXPECT_TRUE(yc::RemoveTreeAt(folder.fd.get(), "tree")) << "gone already";
  EXPECT_FALSE(yc::RemoveTreeAt(folder.fd.get(), ".."));
  // No name containing ".tmp" may remain after the file replacements.
  for (const auto& e : fs::directory_iterator(base))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file stays";
}

}  // namespace
