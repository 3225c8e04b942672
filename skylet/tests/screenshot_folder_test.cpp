#include "screenshot_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Screenshots go where users look for pictures, whatever the install: the
// pictures folder of their desktop's language, else home.
TEST(ScreenshotFolder, ThePicturesFolderElseHome) {
  yctest::TempDir root;
  const char* saved = std::getenv("YC_SYSROOT");
  const std::string savedRoot = saved ? saved : "";
  setenv("YC_SYSROOT", root.path().c_str(), 1);
  const std::string home = root.dir() + "home/";
  fs::create_directories(home);

  EXPECT_EQ(skylet::DefaultScreenshotFolder(), home);
  fs::create_directories(home + "Pictures");
  EXPECT_EQ(skylet::DefaultScreenshotFolder(), home + "Pictures/");
  fs::create_directories(home + ".config");
  yctest::WriteFile(home + ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/图片\"\n");
  fs::create_directories(home + "图片");
  EXPECT_EQ(skylet::DefaultScreenshotFolder(), home + "图片/");

  if (saved) setenv("YC_SYSROOT", savedRoot.c_str(), 1); else unsetenv("YC_SYSROOT");
}

}  // namespace
