/*
 * Tests of OB_OSS_GetProgress. A second thread watches a throttled put and sees sent rise in
 * order, part-way and then to the file size, with state 2 at the end. Handles that were never
 * issued read as result 0 with every output zeroed. A 100 MiB sparse file is put while the
 * process's peak resident memory grows by less than 32 MiB. Reading holds one call's result and
 * its three outputs.
 */
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "storage_fixture.h"

namespace obtest {
namespace {

using ProgressTest = StorageTest;

struct Reading {
  int result;
  unsigned state;
  int64_t sent;
  int64_t total;
};

// Bundles one GetProgress call so that callers can compare all four values at once.
Reading Progress(int handle) {
  Reading r{};
  r.result = OB_OSS_GetProgress(handle, r.state, r.sent, r.total);
  return r;
}

TEST_F(ProgressTest, RisesToTheTotalWhileAnotherThreadWatches) {
  // Larger than what the loopback socket buffers can swallow at once, and
  // taken in slowly, so the watcher sees the put advance.
  constexpr int64_t kSize = 24 << 20;
  store().SetThrottle(8 << 20);
  const std::string file = MakeSparseFile("big.bin", kSize);

  int handle = 0;
  std::atomic<bool> finished{false};
  int result = 0;
  std::thread put([&] {
    result = OB_OSS_PutObjectFile(kKeyId, kSecret, Endpoint(), kBucket, "PaaS/big.bin",
                                  CString(file), handle);
    finished = true;
  });
  std::vector<int64_t> seen;
  while (!finished) {
    const int current = std::atomic_ref<int>(handle).load();
    // The handle reads 0 until the put thread has published it, so only readings of a published
    // handle in state 1 count.
    if (Reading r = Progress(current); current != 0 && r.state == 1) {
      // 0 only in the moment before the file has been measured.
      if (r.total != 0) {
        EXPECT_EQ(r.total, kSize);
      }
      seen.push_back(r.sent);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  put.join();
  ASSERT_EQ(result, 1);

  ASSERT_FALSE(seen.empty());
  // Sent never goes backwards from one reading to the next.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  std::vector<int64_t> between;
  for (int64_t s : seen)
    if (s > 0 && s < kSize && (between.empty() || between.back() != s)) between.push_back(s);
  EXPECT_GE(between.size(), 3u) << "progress never seen part-way";

  const Reading after = Progress(handle);
  EXPECT_EQ(after.result, 1);
  EXPECT_EQ(after.state, 2u);
  EXPECT_EQ(after.sent, kSize);
  EXPECT_EQ(after.total, kSize);
}

TEST_F(ProgressTest, UnknownHandlesReadAsNothing) {
  for (int handle : {0, -1, 12345}) {
    // Every field starts at 9, so the test shows GetProgress overwrites each output rather than
    // leaving them as they were.
    Reading r{9, 9, 9, 9};
    r.result = OB_OSS_GetProgress(handle, r.state, r.sent, r.total);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.state, 0u);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.total, 0);
  }
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is a peak in KiB. The difference therefore counts only growth beyond the
  // highest use before the put.
  return usage.ru_maxrss;
}

TEST_F(ProgressTest, PutsA100MegabyteFileInBoundedMemory) {
  simstorage::StoreSettings onDisk;
  // A store that keeps objects in a folder streams them to disk. That is why the stored object's
  // bytes stay empty.
  onDisk.folder = dir_.file("objects");
  StartStore(onDisk);
  constexpr int64_t kSize = 100LL << 20;
  const std::string file = MakeSparseFile("sparse.bin", kSize);

  const long before = PeakResidentKiB();
  int handle = 0;
  ASSERT_EQ(Put("PaaS/sparse.bin", file, handle), 1);
  // Both the client and the store stream; neither holds the file.
  EXPECT_LT(PeakResidentKiB() - before, 32 * 1024);

  simstorage::StoredObject object;
  ASSERT_TRUE(store().Find("PaaS/sparse.bin", object));
  EXPECT_EQ(object.size, static_cast<uint64_t>(kSize));
  EXPECT_TRUE(object.bytes.empty());
  const Reading r = Progress(handle);
  EXPECT_EQ(r.sent, kSize);
  EXPECT_EQ(r.total, kSize);
}

}  // namespace
}  // namespace obtest
