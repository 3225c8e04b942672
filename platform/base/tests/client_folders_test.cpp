// Where a program keeps its user's files: beside itself while it can write
// its folder, else in the user's own XDG folders, made private; and which
// settings files exist but cannot be read.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "base/client_folders.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Runs `check` as a user who cannot write the root-owned program folder:
// nobody when this is root, else this user with the folder made read-only.
bool AsUserWithoutWriteAccess(const std::string& programFolder, const std::function<bool()>& check) {
  if (geteuid() != 0) {
    fs::permissions(programFolder, fs::perms(0555));
    const bool ok = check();
    fs::permissions(programFolder, fs::perms(0755));
    return ok;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ClientFolders, BesideAWritableProgramElseInTheUsersPrivateXdgFolders) {
  yctest::TempDir root;
  const std::string saved = getenv("YC_SYSROOT") ? getenv("YC_SYSROOT") : "";
  setenv("YC_SYSROOT", root.path().c_str(), 1);
  fs::permissions(root.path(), fs::perms(0755));
  const std::string program = root.dir() + "opt/yaochuan/";
  fs::create_directories(program);
  fs::create_directories(root.dir() + "home");
  if (geteuid() == 0) {
    ASSERT_EQ(chown((root.dir() + "home").c_str(), kNobody, kNobody), 0);
  }

  const yc::ClientFolders beside = yc::ClientFoldersFor(program, "");
  EXPECT_TRUE(beside.besideProgram);
  EXPECT_EQ(beside.config, program);
  EXPECT_EQ(beside.cache, program + "cache/");

  const std::string home = root.dir() + "home/";
  EXPECT_TRUE(AsUserWithoutWriteAccess(program, [&] {
    const yc::ClientFolders user = yc::ClientFoldersFor(program, "Skylet/");
    return !user.besideProgram && user.config == home + ".config/yaochuan/Skylet/" &&
           user.cache == home + ".cache/yaochuan/Skylet/" && yctest::ModeOf(user.config) == 0700 &&
           yctest::ModeOf(home + ".config/yaochuan/") == 0700 && yctest::ModeOf(user.cache) == 0700;
  }));
  setenv("YC_SYSROOT", saved.c_str(), 1);
}

TEST(ClientFolders, ASettingsFileThatExistsButCannotBeReadIsTold) {
  yctest::TempDir dir;
  fs::permissions(dir.path(), fs::perms(0755));
  const std::string file = dir.file("Service.ini");
  yctest::WriteFile(file, "[Service]\n");
  EXPECT_FALSE(yc::ExistsButUnreadable(file));
  EXPECT_FALSE(yc::ExistsButUnreadable(dir.file("missing.ini")));
  // Root's file for the group, read by another user; for a user, a file
  // without read permission.
  fs::permissions(file, fs::perms(geteuid() == 0 ? 0640 : 0));
  EXPECT_TRUE(AsUserWithoutWriteAccess(dir.path(), [&] { return yc::ExistsButUnreadable(file); }));
}

}  // namespace
