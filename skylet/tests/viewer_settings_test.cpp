#include "viewer_settings.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

// The picture quality is kept by the client's rule: beside the viewer when it
// can write there, else in the user's own folder, read over the shipped file
// until the user has chosen.
TEST(ViewerSettings, BesideTheViewerElseTheUsersConfigFolder) {
  yctest::TempDir dir;
  const std::string program = dir.dir() + "opt/yaochuan/Skylet/";
  const std::string own = dir.dir() + "config/yaochuan/Skylet/";

  yc::ClientFolders beside;
  beside.config = program;
  const skylet::SettingsFiles besideFiles = skylet::SettingsFilesFor(beside, program);
  EXPECT_EQ(besideFiles.read, program + "config.ini");
  EXPECT_EQ(besideFiles.write, program + "config.ini");

  yc::ClientFolders machine;
  machine.besideProgram = false;
  machine.config = own;
  skylet::SettingsFiles files = skylet::SettingsFilesFor(machine, program);
  EXPECT_EQ(files.read, program + "config.ini");
  EXPECT_EQ(files.write, own + "config.ini");
  std::filesystem::create_directories(own);
  yctest::WriteFile(own + "config.ini", "[config]\npicture_quality=1\n");
  files = skylet::SettingsFilesFor(machine, program);
  EXPECT_EQ(files.read, own + "config.ini");
  EXPECT_EQ(files.write, own + "config.ini");

  // No home to keep a choice in: the shipped value, and nothing written.
  machine.config.clear();
  files = skylet::SettingsFilesFor(machine, program);
  EXPECT_EQ(files.read, program + "config.ini");
  EXPECT_TRUE(files.write.empty());
}

}  // namespace
