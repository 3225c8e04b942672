// Processes the setup programs touch: the related client ended only by its
// exact name and only the given user's, programs started for a root setup
// run as the user who invoked it, the programs running from a folder with
// their users, and what root trusts.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "base/cstring.h"
#include "install_folder.h"
#include "private_root.h"
#include "processes.h"
#include "temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using yctest::TempDir;

// A sleeping process whose program is called `name`, optionally as another
// user, returned once it runs that program: its exec closes the pipe it was
// given, a failure writes to it first. -1 when it cannot run.
pid_t Sleeper(const TempDir& dir, const std::string& name, uid_t uid) {
  const std::string program = dir.file(name);
  if (!fs::exists(program)) fs::copy_file("/bin/sleep", program);
  int execd[2];
  if (pipe2(execd, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    if (uid == geteuid() || (setgid(uid) == 0 && setuid(uid) == 0))
      execl(program.c_str(), name.c_str(), "60", static_cast<char*>(nullptr));
    (void)!write(execd[1], "!", 1);
    _exit(1);
  }
  close(execd[1]);
  char failed = 0;
  ssize_t got = 0;
  while ((got = read(execd[0], &failed, 1)) < 0 && errno == EINTR) {
  }
  close(execd[0]);
  if (pid > 0 && got != 0) {
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

bool Ended(pid_t pid) {
  for (int i = 0; i < 400; ++i) {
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
  const pid_t others = asRoot ? Sleeper(dir, "Lumidesk", yctest::kNobody) : -1;
  for (pid_t running : {target, longer, prefixed}) ASSERT_GT(running, 0);
  ASSERT_TRUE(!asRoot || others > 0);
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
  setenv("SUDO_UID", std::to_string(yctest::kNobody).c_str(), 1);
  const auto user = ycsetup::FindInvokingUser();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->uid, yctest::kNobody);
  EXPECT_TRUE(ycsetup::StartAsInvokingUser({"/bin/sh", "-c", "id -u > '" + out + "'"}, dir.dir()));
  for (int i = 0; i < 600 && yctest::ReadFile(out).empty(); ++i) usleep(50000);
  EXPECT_EQ(yctest::ReadFile(out), std::to_string(yctest::kNobody) + "\n");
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
  setenv("SUDO_UID", std::to_string(yctest::kNobody).c_str(), 1);
  std::string said;
  EXPECT_TRUE(ycsetup::RunAsInvokingUser(
      [](std::string& out) {
        out = std::to_string(geteuid());
        return geteuid() == yctest::kNobody && getegid() != 0 && getenv("HOME");
      },
      &said));
  EXPECT_EQ(said, std::to_string(yctest::kNobody)) << "what the work says comes back";
  EXPECT_FALSE(ycsetup::RunAsInvokingUser([](std::string&) { return false; }));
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
  const std::vector<ycsetup::RunningProgram> found = ycsetup::ProgramsRunningFrom(folder);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].pid, inside);
  EXPECT_EQ(found[0].program, "Nimbrel");
  EXPECT_EQ(found[0].user, ycsetup::FindUser(geteuid())->name);
  ycsetup::EndProcesses({inside});
  EXPECT_TRUE(Ended(inside));
  EXPECT_EQ(waitpid(outside, nullptr, WNOHANG), 0) << "a program of another folder ran on";
  kill(outside, SIGKILL);
  waitpid(outside, nullptr, 0);
}

// A user's uninstall sees, and so ends, only that user's programs.
TEST(Processes, AUserSeesOnlyTheirOwnProgramsInTheFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run programs as two users";
  TempDir dir;
  fs::permissions(dir.path(), fs::perms(0755));
  const pid_t roots = Sleeper(dir, "Nimbrel", 0);
  const pid_t theirs = Sleeper(dir, "Skylet", yctest::kNobody);
  char* real = realpath(dir.path().c_str(), nullptr);
  const std::string folder = std::string(real) + "/";
  free(real);
  ASSERT_GT(roots, 0);
  ASSERT_GT(theirs, 0);
  EXPECT_EQ(ycsetup::ProgramsRunningFrom(folder).size(), 2u);
  EXPECT_TRUE(ycsetup::RunAsUser(*ycsetup::FindUser(yctest::kNobody), [&](std::string&) {
    const auto seen = ycsetup::ProgramsRunningFrom(folder);
    return seen.size() == 1 && seen[0].pid == theirs && seen[0].user == ycsetup::FindUser(yctest::kNobody)->name;
  })) << "the user saw another user's program, or not their own";
  for (pid_t pid : {roots, theirs}) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// Root trusts a file only when no link leads to it and no other user can
// change it or a folder above it; a sticky folder such as /tmp is no
// exception.
TEST(Processes, RootTrustsOnlyWhatNoOtherUserCanChange) {
  yctest::PrivateRootFolder root;
  if (root.dir().empty()) GTEST_SKIP() << root.why();
  const std::string dir = root.dir();
  const std::string file = dir + "Uninstall";
  yctest::WriteFile(file, "x");
  fs::permissions(file, fs::perms(0755));
  EXPECT_TRUE(ycsetup::IsTrustedByRoot(file));
  fs::permissions(file, fs::perms(0775));
  EXPECT_FALSE(ycsetup::IsTrustedByRoot(file));
  fs::permissions(file, fs::perms(0755));
  ASSERT_EQ(chown(file.c_str(), yctest::kNobody, yctest::kNobody), 0);
  EXPECT_FALSE(ycsetup::IsTrustedByRoot(file));
  ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
  fs::create_directory_symlink(dir, dir + "linked");
  EXPECT_FALSE(ycsetup::IsTrustedByRoot(dir + "linked/Uninstall"));
  fs::permissions(dir, fs::perms(01777));
  EXPECT_FALSE(ycsetup::IsTrustedByRoot(file));
  fs::permissions(dir, fs::perms(0755));
  EXPECT_FALSE(ycsetup::IsTrustedByRoot(dir + "missing"));
  EXPECT_FALSE(ycsetup::IsTrustedByRoot("relative"));
  TempDir shared;
  fs::permissions(shared.path(), fs::perms(0755));
  yctest::WriteFile(shared.file("Uninstall"), "x");
  EXPECT_FALSE(ycsetup::IsTrustedByRoot(shared.file("Uninstall"))) << "below /tmp";
}

// Root judges an install folder as typed: the refusal names the first
// component at fault and why; a missing end is made by root later.
TEST(Processes, RootInstallsOnlyWhereNoOtherUserCanChangeThePath) {
  yctest::PrivateRootFolder root;
  if (root.dir().empty()) GTEST_SKIP() << root.why();
  const std::string dir = root.dir();
  fs::create_directories(dir + "theirs");
  ASSERT_EQ(chown((dir + "theirs").c_str(), yctest::kNobody, yctest::kNobody), 0);
  fs::create_directories(dir + "open");
  fs::permissions(dir + "open", fs::perms(0777));
  fs::create_directories(dir + "sticky");
  fs::permissions(dir + "sticky", fs::perms(01777));
  fs::create_directories(dir + "planted");
  fs::create_directory_symlink(dir + "theirs", dir + "planted/yaochuan");
  fs::create_directories(dir + "mine/yaochuan");
  fs::create_directory_symlink(dir + "mine", dir + "linked");
  yctest::WriteFile(dir + "file", "x");
  TempDir shared;
  const std::string tmp = shared.path().parent_path().string();
  struct Case {
    std::string typed;
    std::string at;  // the component at fault, empty when accepted
    const char16_t* reason;
  } cases[] = {
      {dir + "mine", "", nullptr},
      {dir + "mine/new", "", nullptr},
      {dir + "sticky", dir + "sticky", u"可被其他用户修改"},
      {dir + "planted", dir + "planted/yaochuan", u"是链接"},
      {dir + "linked", dir + "linked", u"是链接"},
      {dir + "linked/new", dir + "linked", u"是链接"},
      {dir + "theirs", dir + "theirs", u"不属于 root"},
      {dir + "open/deeper", dir + "open", u"可被其他用户修改"},
      {dir + "file", dir + "file", u"不是目录"},
      {tmp + "/apps", tmp, u"可被其他用户修改"},
  };
  for (const Case& c : cases) {
    const ycsetup::ChosenFolder chosen = ycsetup::ChooseInstallFolder(CString::FromUtf8(c.typed).str());
    if (c.at.empty()) {
      EXPECT_EQ(chosen.folder, c.typed + "/yaochuan/");
      EXPECT_TRUE(chosen.refusal.empty()) << CString(chosen.refusal).ToUtf8();
      continue;
    }
    EXPECT_TRUE(chosen.folder.empty()) << c.typed;
    const std::u16string named = u"“" + CString::FromUtf8(c.at).str() + u"”" + c.reason;
    EXPECT_NE(chosen.refusal.find(named), std::u16string::npos) << CString(chosen.refusal).ToUtf8();
  }
  EXPECT_FALSE(fs::exists(dir + "mine/new")) << "judging makes nothing";
}

}  // namespace
