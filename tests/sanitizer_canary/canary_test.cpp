// The sanitizer build at hand reports each deliberate fault of the probe
// with the suite's suppressions and options in force, as they are compiled
// into every program of the build, and wherever the process ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

struct Fault {
  const char* name;
  std::vector<std::string> reportHolds;
};

const Fault kFaults[] = {
#if defined(__SANITIZE_THREAD__)
    {"race-from-qt-event-loop", {"WARNING: ThreadSanitizer: data race", "WriteFromEventLoop", "WriteFromThread"}},
    {"race-in-http-handler", {"WARNING: ThreadSanitizer: data race", "HandleCanaryRequest"}},
    {"race-in-inlined-http-handler", {"WARNING: ThreadSanitizer: data race", "RaceInInlinedHttpHandler"}},
    {"race-on-memory-qt-copies", {"WARNING: ThreadSanitizer: data race", "WriteBufferFromThread", "QByteArray"}},
    {"race-on-memory-qt-frees", {"WARNING: ThreadSanitizer: data race", "WriteBufferFromThread", "free"}},
    {"lock-order-inversion", {"WARNING: ThreadSanitizer: lock-order-inversion", "LockInOrder"}},
    {"unlock-by-another-thread", {"WARNING: ThreadSanitizer: unlock of an unlocked mutex", "UnlockAnotherThreadsMutex"}},
    {"vector-write-past-size", {"ERROR: ThreadSanitizer: ABRT", "WritePastTheVectorsSize"}},
#else
    {"signed-overflow", {"runtime error: signed integer overflow", "OverflowASignedInt"}},
    {"vector-write-past-size", {"ERROR: AddressSanitizer: ABRT", "WritePastTheVectorsSize"}},
    {"leak-at-quick-exit", {"ERROR: LeakSanitizer", "LeakBeforeQuickExit"}},
    {"leak-at-termination", {"ERROR: LeakSanitizer", "LeakBeforeTermination"}},
    {"leak-through-fontconfig", {"ERROR: LeakSanitizer", "FcPatternCreate", "FcFontMatch", "LeakFontconfigPatterns"}},
#endif
};

// Every report the probe wrote.
std::string ReportsIn(const std::filesystem::path& folder) {
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    all += text.str();
  }
  return all;
}

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class SanitizerCanary : public testing::TestWithParam<Fault> {};

TEST_P(SanitizerCanary, ReportsTheFault) {
  yctest::TempDir dir;
  // Every sanitizer's reports go to a folder of the test's own, never among
  // the findings of a run.
  const std::string logPath = "log_path=" + (dir.path() / "report").string();
  std::string command;
  for (const char* options : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
    command += std::string(options) + "='" + logPath + "' ";
  command += "QT_QPA_PLATFORM=offscreen '" SANITIZER_FAULT_PROBE "' " + std::string(GetParam().name);
  const int status = system(command.c_str());
  ASSERT_NE(status, -1);
  const std::string reports = ReportsIn(dir.path());
  for (const std::string& part : GetParam().reportHolds) EXPECT_NE(reports.find(part), std::string::npos) << part;
  if (HasFailure()) ADD_FAILURE() << reports;
}

INSTANTIATE_TEST_SUITE_P(Faults, SanitizerCanary, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (*c != '-') name += *c;
                           return name;
                         });

// Programs the tests run as another user (installed programs run as
// nobody) write their reports to the run's folder too; a report it cannot
// write would end the program and be lost.
TEST(SanitizerReports, ReachTheRunsFolderFromAnotherUser) {
  const char* options = getenv(
#if defined(__SANITIZE_THREAD__)
      "TSAN_OPTIONS"
#else
      "ASAN_OPTIONS"
#endif
  );
  const std::string text = options ? options : "";
  const auto at = text.find("log_path=");
  if (at == std::string::npos) GTEST_SKIP() << "not run by scripts/sanitize.sh";
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const std::string logPath = text.substr(at + 9, text.find(':', at) - at - 9);
  const std::string probe = std::filesystem::path(logPath).parent_path() / "written-by-nobody";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uid_t nobody = 65534;
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    _exit(fd >= 0 && close(fd) == 0 && unlink(probe.c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "nobody cannot write to " << logPath;
}

}  // namespace
