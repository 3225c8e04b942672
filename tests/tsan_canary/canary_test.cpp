// The ThreadSanitizer build sees a race in our code that runs from Qt's
// event loop, with the suite's own suppressions in force.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"

namespace {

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

TEST(ThreadSanitizerCanary, ARaceInOurCodeRunFromQtsEventLoopIsReported) {
  yctest::TempDir dir;
  const std::string source = getenv("YC_SOURCE_DIR") ? getenv("YC_SOURCE_DIR") : ".";
  // The report goes to a folder of the test's own, never among the run's
  // findings.
  const std::string options = "suppressions=" + source + "/cmake/sanitizers/tsan.supp:log_path=" +
                              dir.path().string() + "/report";
  const std::string command =
      "TSAN_OPTIONS='" + options + "' QT_QPA_PLATFORM=offscreen '" + std::string(TSAN_RACE_PROBE) + "'";
  const int status = system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  const std::string reports = ReportsIn(dir.path());
  EXPECT_NE(reports.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << reports;
  EXPECT_NE(reports.find("WriteFromEventLoop"), std::string::npos) << reports;
  EXPECT_NE(reports.find("QObject::event"), std::string::npos) << reports;
  EXPECT_NE(reports.find("WriteFromThread"), std::string::npos) << reports;
}

}  // namespace
