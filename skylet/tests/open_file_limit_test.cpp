#include "open_file_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

TEST(OpenFileLimitTest, SoftLimitIsLiftedToTheHardLimit) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit lowered = saved;
  lowered.rlim_cur = std::min<rlim_t>(saved.rlim_max, 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

  EXPECT_TRUE(skylet::RaiseOpenFileLimit());
  rlimit now{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
  EXPECT_EQ(now.rlim_cur, saved.rlim_max);
  EXPECT_TRUE(skylet::RaiseOpenFileLimit()) << "already at the hard limit";
  ::setrlimit(RLIMIT_NOFILE, &saved);
}

// Phones in step get what the soft limit leaves after the descriptors open
// and the viewer's own reserve; none once the reserve is all that is left.
TEST(OpenFileLimitTest, PhonesInStepGetWhatIsLeftAfterTheReserve) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const size_t before = skylet::DescriptorsForPhonesInStep();
  ASSERT_GT(before, 1u);
  const int fd = ::dup(STDERR_FILENO);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(skylet::DescriptorsForPhonesInStep(), before - 1);
  ::close(fd);

  rlimit low = saved;
  low.rlim_cur = saved.rlim_cur - before + 3;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  EXPECT_EQ(skylet::DescriptorsForPhonesInStep(), 3u);
  low.rlim_cur = skylet::kReservedDescriptors;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  EXPECT_EQ(skylet::DescriptorsForPhonesInStep(), 0u);
  ::setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
