// Processes the setup programs touch: the related client ended only by its
// exact name and only the given user's, programs started for a root setup
// run as the user who invoked it, and what root trusts.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "processes.h"
#include "temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using yctest::TempDir;

constexpr uid_t kNobody = 65534;

// A sleeping process whose program is called `name`, optionally as another user.
pid_t Sleeper(const TempDir& dir, const std::string& name, uid_t uid) {
  const std::string program = dir.file(name);
  if (!fs::exists(program)) fs::copy_file("/bin/sleep", program);
  const pid_t pid = fork();
  if (pid == 0) {
    if (uid != geteuid() && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(1);
    execl(program.c_str(), name.c_str(), "60", static_cast<char*>(nullptr));
    _exit(1);
  }
  return pid;
}

bool Ended(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    usleep(50000);
  }
  return false;
}

TEST(Processes, EndsOnlyTheExactNameOfTheGivenUser) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms(0755));
  const pid_t target = Sleeper(dir, "Lumidesk", geteuid());
  const pid_t longer = Sleeper(dir, "Lumidesk2", geteuid());
  const pid_t prefixed = Sleeper(dir, "xLumidesk", geteuid());
  const bool asRoot = geteuid() == 0;
  const pid_t others = asRoot ? Sleeper(dir, "Lumidesk", kNobody) : -1;
  usleep(200000);  // each has run its exec
  EXPECT_EQ(ycsetup::EndProcessesNamed("Lumidesk", geteuid()), 1);
  EXPECT_TRUE(Ended(target));
  for (pid_t survivor : {longer, prefixed, others}) {
    if (survivor < 0) continue;
    EXPECT_EQ(waitpid(survivor, nullptr, WNOHANG), 0) << survivor;
    kill(survivor, SIGKILL);
    waitpid(survivor, nullptr, 0);
  }
}

TEST(Processes, AProgramStartedForARootSetupRunsAsTheInvokingUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  TempDir dir;
  fs::permissions(dir.path(), fs::perms(0777));
  const std::string out = dir.file("uid");
  setenv("SUDO_UID", std::to_string(kNobody).c_str(), 1);
  const auto user = ycsetup::FindInvokingUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->uid, kNobody);
  EXPECT_TRUE(ycsetup::StartAsInvokingUser({"/bin/sh", "-c", "id -u > '" + out + "'"}, dir.dir()));
  for (int i = 0; i < 100 && yctest::ReadFile(out).empty(); ++i) usleep(50000);
  EXPECT_EQ(yctest::ReadFile(out), std::to_string(kNobody) + "\n");
  // A user that cannot be looked up, or none but root (su, a root login):
  // nothing runs, as it would run as root.
  const std::string ran = dir.file("ran");
  for (const char* uid : {"not a number", "0", ""}) {
    if (*uid) setenv("SUDO_UID", uid, 1);
    else unsetenv("SUDO_UID");
    unsetenv("PKEXEC_UID");
    EXPECT_FALSE(ycsetup::FindInvokingUser()) << uid;
    EXPECT_FALSE(ycsetup::StartAsInvokingUser({"/bin/touch", ran}, {})) << uid;
  }
  usleep(100000);
  EXPECT_FALSE(fs::exists(ran));
}

TEST(Processes, WorkForTheInvokingUserRunsAsThatUserWithTheirHome) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  setenv("SUDO_UID", std::to_string(kNobody).c_str(), 1);
  EXPECT_TRUE(ycsetup::RunAsInvokingUser([] { return geteuid() == kNobody && getegid() != 0 && getenv("HOME"); }));
  EXPECT_FALSE(ycsetup::RunAsInvokingUser([] { return false; }));
  unsetenv("SUDO_UID");
}

TEST(Processes, FindsAndEndsWhatRunsFromAFolder) {
  TempDir dir, other;
  const pid_t inside = Sleeper(dir, "Nimbrel", geteuid());
  const pid_t outside = Sleeper(other, "Nimbrel", geteuid());
  ASSERT_GT(inside, 0);
  ASSERT_GT(outside, 0);
  char* real = realpath(dir.path().c_str(), nullptr);
  const std::string folder = std::string(real) + "/";
  free(real);
  std::vector<pid_t> found;
  for (int i = 0; i < 100 && found.empty(); ++i, usleep(20000)) found = ycsetup::ProcessesRunningFrom(folder);
  EXPECT_EQ(found, std::vector<pid_t>{inside});
  ycsetup::EndProcesses(found);
  EXPECT_TRUE(Ended(inside));
  EXPECT_EQ(waitpid(outside, nullptr, WNOHANG), 0) << "a program of another folder ran on";
  kill(outside, SIGKILL);
  waitpid(outside, nullptr, 0);
}

TEST(Processes, RootTrustsOnlyWhatNoOtherUserCanChange) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  TempDir dir;
  fs::permissions(dir.path(), fs::perms(0755));
  const std::string file = dir.file("Uninstall");
  yctest::WriteFile(file, "x");
  fs::permissions(file, fs::perms(0755));
  EXPECT_TRUE(ycsetup::IsTrustedByRoot(file));
  fs::permissions(file, fs::perms(0775));
  EXPECT_FALSE(ycsetup::IsTrustedByRoot(file));
  fs::permissions(file, fs::perms(0755));
  ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
  EXPECT_FALSE(ycsetup::IsTrustedByRoot(file));
  ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
  fs::permissions(dir.path(), fs::perms(0777));
  EXPECT_FALSE(ycsetup::IsTrustedByRoot(file));
  EXPECT_FALSE(ycsetup::IsTrustedByRoot(dir.file("missing")));
  EXPECT_FALSE(ycsetup::IsTrustedByRoot("relative"));
}

// An install folder another user planted or can change is refused; a
// missing one is judged by the folder it would be made in.
TEST(Processes, RootInstallsOnlyWhereNoOtherUserCanChangeThePath) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  TempDir dir;
  fs::permissions(dir.path(), fs::perms(0755));
  fs::create_directories(dir.file("theirs"));
  ASSERT_EQ(chown(dir.file("theirs").c_str(), kNobody, kNobody), 0);
  fs::create_directories(dir.file("open"));
  fs::permissions(dir.file("open"), fs::perms(0777));
  fs::create_directories(dir.file("sticky"));
  fs::permissions(dir.file("sticky"), fs::perms(01777));
  fs::create_directories(dir.file("planted"));
  fs::create_directory_symlink(dir.file("theirs"), dir.file("planted/yaochuan"));
  fs::create_directories(dir.file("mine/yaochuan"));
  fs::create_directory_symlink(dir.file("mine/yaochuan"), dir.file("linked"));
  struct Case {
    std::string folder;
    bool trusted;
  } cases[] = {
      {dir.file("mine/yaochuan/"), true},
      {dir.file("mine/new/yaochuan/"), true},
      {dir.file("sticky/yaochuan/"), true},  // made by root in a sticky folder
      {dir.file("planted/yaochuan/"), false},
      {dir.file("linked/"), false},
      {dir.file("theirs/yaochuan/"), false},
      {dir.file("theirs/"), false},
      {dir.file("open/yaochuan/"), false},
      {"relative/yaochuan/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ycsetup::IsInstallFolderTrustedByRoot(c.folder), c.trusted) << c.folder;
}

}  // namespace
