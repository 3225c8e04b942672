#include "screenshot_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A machine-wide install cannot be written by its users: screenshots must
// not default to a folder where every save fails.
TEST(ScreenshotFolder, BesideTheViewerElseThePicturesFolderElseHome) {
  yctest::TempDir root;
  const char* saved = std::getenv("YC_SYSROOT");
  const std::string savedRoot = saved ? saved : "";
  setenv("YC_SYSROOT", root.path().c_str(), 1);
  const std::string program = root.dir() + "opt/yaochuan/Skylet/";
  const std::string home = root.dir() + "home/";
  fs::create_directories(home);

  yc::ClientFolders beside;
  EXPECT_EQ(skylet::DefaultScreenshotFolder(beside, program), program);
  yc::ClientFolders machine;
  machine.besideProgram = false;
  EXPECT_EQ(skylet::DefaultScreenshotFolder(machine, program), home);
  fs::create_directories(home + "Pictures");
  EXPECT_EQ(skylet::DefaultScreenshotFolder(machine, program), home + "Pictures/");
  fs::create_directories(home + ".config");
  yctest::WriteFile(home + ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/图片\"\n");
  fs::create_directories(home + "图片");
  EXPECT_EQ(skylet::DefaultScreenshotFolder(machine, program), home + "图片/");

  if (saved) setenv("YC_SYSROOT", savedRoot.c_str(), 1); else unsetenv("YC_SYSROOT");
}

}  // namespace
