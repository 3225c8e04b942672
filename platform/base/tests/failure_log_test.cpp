// The suite's log: off unless switched on, under the state folder that
// YC_SYSROOT moves, bounded to two files of a fixed size, whole lines from
// many threads and processes at once, and no link followed by root.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/failure_log.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> LinesOf(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

uintmax_t SizeOf(const fs::path& file) {
  std::error_code error;
  const uintmax_t size = fs::file_size(file, error);
  return error ? 0 : size;
}

// Starts the probe with this environment less YC_LOG, XDG_STATE_HOME and
// YC_SYSROOT, plus `settings`; returns its pid.
pid_t StartProbe(const std::vector<std::string>& settings, int lines, int padding) {
  std::vector<std::string> env = settings;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (name != "YC_LOG" && name != "XDG_STATE_HOME" && name != "YC_SYSROOT") env.push_back(text);
  }
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = FAILURE_LOG_PROBE, count = std::to_string(lines), pad = std::to_string(padding);
  char* argv[] = {program.data(), count.data(), pad.data(), nullptr};
  pid_t pid = -1;
  return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : -1;
}

bool Succeeded(pid_t pid) {
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FailureLog, WritesOnlyWhenSwitchedOnUnderTheStateFolderOfTheSysroot) {
  struct Case {
    const char* setting;
    bool writes;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"YC_LOG=", false}, Case{"YC_LOG=0", false},
                        Case{"YC_LOG=1", true}, Case{"YC_LOG=yes", true}}) {
    SCOPED_TRACE(c.setting ? c.setting : "unset");
    yctest::TempDir root;
    std::vector<std::string> settings = {"YC_SYSROOT=" + root.path().string(), "XDG_STATE_HOME=/elsewhere"};
    if (c.setting) settings.push_back(c.setting);
    ASSERT_TRUE(Succeeded(StartProbe(settings, 1, 0)));
    const fs::path folder = root.path() / "home/.local/state/yaochuan";
    if (!c.writes) {
      EXPECT_FALSE(fs::exists(root.path() / "home")) << "an unused log made its folder";
      continue;
    }
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(folder / "yaochuan.log").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<std::string> lines = LinesOf(folder / "yaochuan.log");
    ASSERT_EQ(lines.size(), 2u);
    const std::regex stamped(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \d+ failure_log_pro[a-z]*: probe \d+ 0 )");
    EXPECT_TRUE(std::regex_match(lines[0], stamped)) << lines[0];
    EXPECT_NE(lines[1].find(": probe end of line"), std::string::npos) << "control characters stay blanks";
  }
}

// Lines beyond the size move the file to its one older copy: the two stay
// within the bound, hold whole lines, and the newest line is last.
TEST(FailureLog, StaysWithinTwoFilesOfTheBound) {
  yctest::TempDir dir;
  const yc::FailureLogFile log(dir.file("logs"), 4096);
  for (int n = 0; n < 300; ++n) ASSERT_TRUE(log.Append("line " + std::to_string(n) + std::string(90, 'x')));
  const fs::path current = dir.path() / "logs/yaochuan.log", older = dir.path() / "logs/yaochuan.log.1";
  EXPECT_LE(SizeOf(current), 4096u);
  EXPECT_GT(SizeOf(older), 4096u - 100u);
  EXPECT_LE(SizeOf(older), 4096u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "logs"), fs::directory_iterator()), 2);
  const std::vector<std::string> lines = LinesOf(current), before = LinesOf(older);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "line 299" + std::string(90, 'x'));
  // The older copy ends where the current file begins.
  const int firstCurrent = std::stoi(lines.front().substr(5)), lastOlder = std::stoi(before.back().substr(5));
  EXPECT_EQ(lastOlder + 1, firstCurrent);

  // One line longer than the bound is cut to fit, on a character's edge.
  std::string wide;
  for (int n = 0; n < 3000; ++n) wide += "日";
  ASSERT_TRUE(log.Append(wide));
  const std::vector<std::string> cut = LinesOf(current);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0], wide.substr(0, 4095 / 3 * 3));
}

// Threads of one process and several processes write at once: no line is
// lost or mixed while the file has room, and the files stay bounded while
// it is moved aside again and again.
TEST(FailureLog, ManyWritersKeepWholeLines) {
  yctest::TempDir dir;
  const yc::FailureLogFile roomy(dir.file("roomy"), 1 << 20);
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t)
    writers.emplace_back([&roomy, t] {
      for (int n = 0; n < 300; ++n) roomy.Append("writer " + std::to_string(t) + " " + std::to_string(n) + " " +
                                                 std::string(size_t(t * 10), 'x'));
    });
  for (std::thread& writer : writers) writer.join();
  std::map<int, int> next;
  for (const std::string& line : LinesOf(dir.path() / "roomy/yaochuan.log")) {
    int t = -1, n = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "writer %d %d", &t, &n), 2) << line;
    ASSERT_EQ(line, "writer " + std::to_string(t) + " " + std::to_string(n) + " " + std::string(size_t(t * 10), 'x'));
    EXPECT_EQ(n, next[t]++) << "a writer's lines out of order";
  }
  for (int t = 0; t < 8; ++t) EXPECT_EQ(next[t], 300);

  // Processes through the process-wide log, whose bound is 1 MiB: together
  // they write about six times that.
  yctest::TempDir root;
  std::vector<pid_t> probes;
  for (int p = 0; p < 4; ++p)
    probes.push_back(StartProbe({"YC_SYSROOT=" + root.path().string(), "YC_LOG=1"}, 4000, 400));
  for (pid_t probe : probes) EXPECT_TRUE(Succeeded(probe));
  const fs::path folder = root.path() / "home/.local/state/yaochuan";
  const std::regex whole(R"(.* \d+ failure_log_pro[a-z]*: (probe \d+ \d+ x{400}|probe end of line))");
  size_t lines = 0;
  for (const char* name : {"yaochuan.log", "yaochuan.log.1"}) {
    EXPECT_LE(SizeOf(folder / name), 1u << 20) << name;
    for (const std::string& line : LinesOf(folder / name)) {
      ++lines;
      ASSERT_TRUE(std::regex_match(line, whole)) << line.substr(0, 200);
    }
  }
  // The older file was moved aside full.
  EXPECT_GT(SizeOf(folder / "yaochuan.log.1"), (1u << 20) - 500u);
  EXPECT_GT(lines, 2000u);
}

TEST(FailureLog, RootFollowsNoLinkToItsFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "only root refuses links";
  yctest::TempDir dir;
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "state");
  const yc::FailureLogFile throughLink(dir.file("state/yaochuan"), 4096);
  EXPECT_FALSE(throughLink.Append("refused"));
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere/yaochuan"));

  // Nor into a folder another user can write to.
  fs::create_directories(dir.path() / "shared");
  fs::permissions(dir.path() / "shared", fs::perms(0777));
  const yc::FailureLogFile shared(dir.file("shared"), 4096);
  EXPECT_FALSE(shared.Append("refused"));
  EXPECT_FALSE(fs::exists(dir.path() / "shared/yaochuan.log"));

  // Nor into a link in the log's own place.
  fs::create_directories(dir.path() / "own");
  yctest::WriteFile(dir.path() / "target", "");
  fs::create_symlink(dir.path() / "target", dir.path() / "own/yaochuan.log");
  const yc::FailureLogFile own(dir.file("own"), 4096);
  EXPECT_FALSE(own.Append("refused"));
  EXPECT_EQ(yctest::ReadFile(dir.path() / "target"), "");
}

}  // namespace
