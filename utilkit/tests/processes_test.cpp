// Processes found and ended by name, refused ids, the lock across processes
// and the audio player.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "system/uk_system.h"
#include "temp_dir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

bool Alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// Polls until the process is gone (and reaped).
bool EndsSoon(pid_t pid) {
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class ProcessesTest : public ::testing::Test {
 protected:
  // Each case its own program name: cases run side by side, and a lookup by
  // name must not find another case's helper.
  ProcessesTest() : name_("Yc" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).substr(0, 10)) {
    helper_ = dir_.file(name_);
    fs::copy_file("/bin/sleep", helper_);
    fs::permissions(helper_, fs::perms::owner_all);
  }
  ~ProcessesTest() override {
    for (pid_t pid : started_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t StartHelper() {
    const pid_t pid = Spawn({helper_, "60"});
    if (pid > 0) started_.push_back(pid);
    return pid;
  }
  // The helper is up once /proc shows its program.
  bool Started(pid_t pid) {
    return WaitFor([&] {
      std::error_code ec;
      return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename() == name_;
    });
  }

  CString Name() const { return CString::FromUtf8(name_); }
  CString Lower() const { CString n = Name(); n.MakeLower(); return n; }

  const std::string name_;
  yctest::TempDir dir_;
  std::string helper_;
  std::vector<pid_t> started_;
};

TEST_F(ProcessesTest, AHelperIsFoundByItsNameWithoutCaseOrExe) {
  const pid_t pid = StartHelper();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(Started(pid));
  CString upper = Name();
  upper.MakeUpper();
  for (const CString& name : {Name(), Lower(), upper + u".EXE"})
    EXPECT_EQ(UK_GetProcessID(name), static_cast<unsigned long>(pid)) << name.ToUtf8();
  EXPECT_EQ(UK_GetProcessID(Name().Left(Name().GetLength() - 1)), 0u);
  EXPECT_EQ(UK_GetProcessID(u""), 0u);
  EXPECT_EQ(UK_GetProcessFilePath(reinterpret_cast<void*>(static_cast<uintptr_t>(pid))), CString::FromUtf8(helper_));
}

TEST_F(ProcessesTest, KillingByNameEndsExactlyOneOfTwo) {
  const pid_t first = StartHelper(), second = StartHelper();
  ASSERT_TRUE(Started(first));
  ASSERT_TRUE(Started(second));
  EXPECT_EQ(UK_KillProcess(Lower() + u".exe"), 1);
  // The lower id is the first in the list.
  const pid_t ended = std::min(first, second), kept = std::max(first, second);
  EXPECT_TRUE(EndsSoon(ended));
  EXPECT_TRUE(Alive(kept));
  EXPECT_EQ(UK_GetProcessID(Name()), static_cast<unsigned long>(kept));
  EXPECT_EQ(UK_KillProcess(static_cast<unsigned long>(kept)), 1);
  EXPECT_TRUE(EndsSoon(kept));
  EXPECT_EQ(UK_KillProcess(Name()), 0);
}

TEST_F(ProcessesTest, IdsThatAreNotOneProcessAreRefused) {
  const pid_t pid = StartHelper();
  ASSERT_TRUE(Started(pid));
  // 0 and -1 would reach the whole process group or every process.
  for (unsigned long id : {0ul, 0xFFFFFFFFul, 0xFFFFFFFFFFFFFFFFul, 0x80000000ul})
    EXPECT_EQ(UK_KillProcess(id), 0) << id;
  EXPECT_TRUE(Alive(pid));
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_TRUE(EndsSoon(pid));
  EXPECT_EQ(UK_KillProcess(static_cast<unsigned long>(pid)), 0) << "gone";
  EXPECT_EQ(UK_GetProcessFilePath(nullptr), CString());
}

// The other side of the lock test: takes the locks named by the environment
// (one a line) and holds them until it is killed.
TEST(ProcessesChild, DISABLED_HoldsTheLock) {
  const char* names = std::getenv("YC_TEST_LOCK_NAMES");
  const char* ready = std::getenv("YC_TEST_LOCK_READY");
  ASSERT_TRUE(names && ready);
  std::istringstream lines(names);
  for (std::string name; std::getline(lines, name);) ASSERT_EQ(UK_CreateMutex(CString::FromUtf8(name)), 1) << name;
  yctest::WriteFile(ready, "held");
  std::this_thread::sleep_for(std::chrono::seconds(60));
}

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(ProcessLock, IsHeldWithinAndAcrossProcesses) {
  yctest::TempDir runtime;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  EXPECT_EQ(UK_CreateMutex(u"yc/own lock"), 1);
  EXPECT_EQ(UK_CreateMutex(u"yc/own lock"), 0);
  // The name stays inside the runtime folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(runtime.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(fs::status(fs::directory_iterator(runtime.path())->path()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // Names up to 260 characters lock, however long their escaped form; two
  // long names that share their start stay two locks.
  const std::vector<std::string> names = {
      "曜川-single",
      Repeated("曜", 27),
      Repeated("云手机多开", 52),
      Repeated("云手机多开", 51) + "云手机多关",
      std::string(245, 'a'),
      std::string(255, 'b') + "/../x",
  };
  std::string joined;
  for (const std::string& name : names) joined += name + "\n";
  setenv("YC_TEST_LOCK_NAMES", joined.c_str(), 1);
  setenv("YC_TEST_LOCK_READY", runtime.file("ready").c_str(), 1);
  const pid_t child = Spawn({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                             "--gtest_filter=ProcessesChild.DISABLED_HoldsTheLock"});
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(runtime.file("ready")); }));
  for (const std::string& name : names) EXPECT_EQ(UK_CreateMutex(CString::FromUtf8(name)), 0) << name;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  for (const std::string& name : names) EXPECT_EQ(UK_CreateMutex(CString::FromUtf8(name)), 1) << name;
  unsetenv("XDG_RUNTIME_DIR");
}

TEST(Audio, OnePlayerAtATimeStartedWithTheFileAsItsArgument) {
  yctest::TempDir dir;
  // The stand-in player notes its argument and plays for a while.
  const std::string player = dir.file("player");
  yctest::WriteFile(player, "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/played\"\nexec sleep 30\n");
  fs::permissions(player, fs::perms::owner_all);
  setenv("YC_AUDIO_PLAYER", player.c_str(), 1);
  const std::string song = dir.file("a song; $(touch x).mp3");
  yctest::WriteFile(song, "");

  EXPECT_EQ(UK_PlayAudio(CString::FromUtf8(song)), 1);
  EXPECT_EQ(UK_IsAudio(), 1);
  ASSERT_TRUE(WaitFor([&] { return yctest::ReadFile(dir.file("played")) == song; }));
  EXPECT_EQ(UK_StopAudio(), 1);
  EXPECT_EQ(UK_IsAudio(), 0);
  EXPECT_FALSE(fs::exists("x"));

  EXPECT_EQ(UK_PlayAudio(u"/tmp/with\"quote.mp3"), 0);
  EXPECT_EQ(UK_IsAudio(), 0);

  // A player that ends by itself is no longer playing.
  yctest::WriteFile(player, "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(UK_PlayAudio(CString::FromUtf8(song)), 1);
  EXPECT_TRUE(WaitFor([] { return UK_IsAudio() == 0; }));

  setenv("YC_AUDIO_PLAYER", dir.file("no-such-player").c_str(), 1);
  EXPECT_EQ(UK_PlayAudio(CString::FromUtf8(song)), 0);
  unsetenv("YC_AUDIO_PLAYER");
}

// A player that ignores SIGTERM ends all the same, within a bounded time,
// and other threads are answered while it is being stopped.
TEST(Audio, APlayerThatIgnoresTermIsKilled) {
  yctest::TempDir dir;
  const std::string player = dir.file("player");
  yctest::WriteFile(player, "#!/bin/sh\ntrap '' TERM\necho $$ > \"$(dirname \"$0\")/pid\"\nexec sleep 60\n");
  fs::permissions(player, fs::perms::owner_all);
  setenv("YC_AUDIO_PLAYER", player.c_str(), 1);
  const std::string song = dir.file("song.mp3");
  yctest::WriteFile(song, "");

  ASSERT_EQ(UK_PlayAudio(CString::FromUtf8(song)), 1);
  ASSERT_TRUE(WaitFor([&] { return !yctest::ReadFile(dir.file("pid")).empty(); }));
  const pid_t pid = std::stoi(yctest::ReadFile(dir.file("pid")));
  auto stopped = std::async(std::launch::async, [] { return UK_StopAudio(); });
  auto asked = std::async(std::launch::async, [] { return UK_IsAudio(); });
  const bool askedInTime = asked.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  const bool stoppedInTime = stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // Frees a hanging stop, so that a failure does not hang the test as well.
  if (!stoppedInTime) kill(pid, SIGKILL);
  EXPECT_TRUE(askedInTime);
  EXPECT_TRUE(stoppedInTime);
  EXPECT_EQ(stopped.get(), 1);
  asked.get();
  EXPECT_EQ(UK_IsAudio(), 0);
  EXPECT_EQ(kill(pid, 0), -1) << "the player is gone and reaped";
  unsetenv("YC_AUDIO_PLAYER");
}

}  // namespace
