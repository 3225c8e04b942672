// The payload packer: exactly the files listed, and a failure for any other
// file found in the folder, so no run's leftovers reach users.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include <minizip/unzip.h>

#include "base/launcher.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the packer named by YC_PAYLOADPACK with `args` and waits for it. Returns its exit status,
// or -1 when it could not be spawned or waited on, or when it ended by a signal.
int Pack(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {getenv("YC_PAYLOADPACK")};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = yc::Spawn(argv);
  int status = -1;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Lists entry names in the order they are stored, each cut to 255 bytes; the list is empty when
// the file cannot be opened as a zip.
std::vector<std::string> Entries(const std::string& zipPath) {
  std::vector<std::string> names;
  unzFile zip = unzOpen64(zipPath.c_str());
  if (!zip) return names;
  for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
    char name[256] = {};
    unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    names.push_back(name);
  }
  unzClose(zip);
  return names;
}

TEST(PayloadPack, PacksTheListAndFailsOnAnythingElse) {
  yctest::TempDir dist, out;
  fs::create_directories(dist.dir() + "Skylet");
  fs::create_directories(dist.dir() + "seed");
  fs::create_directories(dist.dir() + "cache/phone_preview");
  for (const char* file : {"Nimbrel", "Service.ini", "Skylet/Skylet", "seed/demo.json", "Config.ini",
                           "cache/phone_preview/AC1.png"})
    yctest::WriteFile(dist.dir() + file, file);
  yctest::WriteFile(out.file("shipped.ini"), "[config]\r\npicture_quality=2\r\n");
  const std::string zip = out.file("Payload.zip");
  // A "name=path" argument stores an outside file under that name, so Skylet/config.ini comes from
  // shipped.ini and not from dist. The seed, cache and Config.ini entries are left out through
  // --ignore.
  const std::vector<std::string> list = {dist.path(), zip, "--file", "Nimbrel", "--file", "Service.ini",
                                         "--file", "Skylet/Skylet", "--file", "Skylet/config.ini=" + out.file("shipped.ini"),
                                         "--ignore", "seed", "--ignore", "Config.ini", "--ignore", "cache"};
  ASSERT_EQ(Pack(list), 0);
  // The expected list includes a "Skylet/" folder entry ahead of the files inside it.
  EXPECT_EQ(Entries(zip), (std::vector<std::string>{"Nimbrel", "Service.ini", "Skylet/", "Skylet/Skylet",
                                                    "Skylet/config.ini"}));

  // A file nobody listed, a listed file that is missing: no payload.
  fs::remove(zip);
  // An unlisted file in a listed folder must make the packer exit with 1 and leave no zip at all.
  yctest::WriteFile(dist.dir() + "Skylet/shot.png", "left by a run");
  EXPECT_EQ(Pack(list), 1);
  EXPECT_FALSE(fs::exists(zip));
  fs::remove(dist.dir() + "Skylet/shot.png");
  // A listed file that is missing also makes the packer exit with 1 and write no archive.
  fs::remove(dist.dir() + "Nimbrel");
  EXPECT_EQ(Pack(list), 1);
  EXPECT_FALSE(fs::exists(zip));
}

}  // namespace
