#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "storage_fixture.h"

namespace obtest {
namespace {

using InterruptionTest = StorageTest;

TEST_F(InterruptionTest, AStalledServerFailsThePut) {
  setenv("OSSBRIDGE_STALL_SECONDS", "2", 1);
  SilentListener stalled;
  int handle = 0;
  EXPECT_EQ(OB_OSS_PutObjectFile(kKeyId, kSecret, stalled.Endpoint(), kBucket, "PaaS/s",
                                 CString(MakeSparseFile("s.bin", 256 << 10)), handle),
            0);
  unsigned state = 0;
  int64_t sent = 0, total = 0;
  OB_OSS_GetProgress(handle, state, sent, total);
  EXPECT_EQ(state, 3u);
  unsetenv("OSSBRIDGE_STALL_SECONDS");
}

TEST_F(InterruptionTest, UnitAbortsARunningPutAndLaterPutsWorkAfterInit) {
  store().SetThrottle(256 << 10);
  const std::string file = MakeSparseFile("slow.bin", 64 << 20);
  int handle = 0;
  std::atomic<int> result{-1};
  std::thread put([&] {
    result = OB_OSS_PutObjectFile(kKeyId, kSecret, Endpoint(), kBucket, "PaaS/slow",
                                  CString(file), handle);
  });
  // Wait until bytes are on the way, so the abort hits a live transfer.
  for (int i = 0; i < 500; ++i) {
    unsigned state = 0;
    int64_t sent = 0, total = 0;
    OB_OSS_GetProgress(std::atomic_ref<int>(handle).load(), state, sent, total);
    if (sent > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  OB_OSS_Unit();
  put.join();
  EXPECT_EQ(result.load(), 0);
  unsigned state = 0;
  int64_t sent = 0, total = 0;
  ASSERT_EQ(OB_OSS_GetProgress(handle, state, sent, total), 1);
  EXPECT_EQ(state, 3u);
  EXPECT_LT(sent, total);
  simstorage::StoredObject object;
  EXPECT_FALSE(store().Find("PaaS/slow", object));

  store().SetThrottle(0);
  ASSERT_EQ(OB_OSS_Init(kKeyId, kSecret, Endpoint(), kBucket), 1);
  EXPECT_EQ(Put("PaaS/after", MakeFile("after.txt", "after")), 1);
}

}  // namespace
}  // namespace obtest
