/*
 * Checks that a put which cannot finish still returns 0 and leaves its handle in state 3, and that
 * the call does not hang. A listener that never reads, a server whose answer never ends or only
 * drips, and an OB_OSS_Unit call from another thread each stop a put. OSSBRIDGE_STALL_SECONDS is
 * set low for the stall tests and unset at their end, so later tests run with the library's own
 * setting.
 */
#include <stdlib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "local_servers.h"
#include "storage_fixture.h"

namespace obtest {
namespace {

using InterruptionTest = StorageTest;

TEST_F(InterruptionTest, AStalledServerFailsThePut) {
  // Two seconds keeps the stall short enough for the test to end quickly.
  setenv("OSSBRIDGE_STALL_SECONDS", "2", 1);
  SilentListener stalled;
  int handle = 0;
  // Nothing on the other side reads the body, so the transfer stops moving. The stall time, not an
  // answer from the server, has to end the put.
  EXPECT_EQ(OB_OSS_PutObjectFile(kKeyId, kSecret, stalled.Endpoint(), kBucket, "PaaS/s",
                                 CString(MakeSparseFile("s.bin", 256 << 10)), handle),
            0);
  unsigned state = 0;
  int64_t sent = 0, total = 0;
  OB_OSS_GetProgress(handle, state, sent, total);
  EXPECT_EQ(state, 3u);
  unsetenv("OSSBRIDGE_STALL_SECONDS");
}

// A storage server that answers without end, or drips its answer, cannot
// hold the put: the answer is bounded in size and must end within the stall
// time after the body went. Left alone, each server would stop after 30 s.
TEST_F(InterruptionTest, AnEndlessOrDrippingAnswerFailsThePut) {
  setenv("OSSBRIDGE_STALL_SECONDS", "2", 1);
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n\r\n";
  const struct {
    const char* what;
    std::string piece;
    std::chrono::milliseconds pause;
  } cases[] = {
      {"endless", std::string(64 << 10, 'x'), std::chrono::milliseconds(0)},
      {"dripping", "x", std::chrono::milliseconds(200)},
  };
  for (const auto& c : cases) {
    nftest::RawServer server([&](int fd, const std::string&) {
      nftest::SendAll(fd, head);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      // Each round waits c.pause through WaitReleased and then sends one more piece. The endless
      // case sends 64 KiB pieces back to back; the dripping case sends one byte every 200 ms. The
      // loop ends after 30 s, when that wait reports a release, or when a send fails because the
      // client has closed.
      while (std::chrono::steady_clock::now() < until && !server.WaitReleased(c.pause))
        if (send(fd, c.piece.data(), c.piece.size(), MSG_NOSIGNAL) <= 0) break;
    });
    const std::string url = server.Url("");
    const auto start = std::chrono::steady_clock::now();
    int handle = 0;
    // The put takes a bare host:port, so the scheme and "//" are cut from the server's URL.
    EXPECT_EQ(OB_OSS_PutObjectFile(kKeyId, kSecret, CString(url.substr(url.find("//") + 2)), kBucket, "PaaS/e",
                                   CString(MakeFile("e.txt", "endless")), handle),
              0)
        << c.what;
    // Fifteen seconds is half the 30 s the server would keep going, so a pass shows the client
    // ended the answer itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << c.what;
    // Release ends the handler's loop so the server can go before the next case.
    server.Release();
  }
  unsetenv("OSSBRIDGE_STALL_SECONDS");
}

TEST_F(InterruptionTest, UnitAbortsARunningPutAndLaterPutsWorkAfterInit) {
  // The throttled store keeps the 64 MiB put running long enough for Unit to reach it
  // mid-transfer.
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
    // The put thread writes handle, so it is read through atomic_ref. At most 500 rounds of 10 ms
    // bound the wait to about 5 s.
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
  // Sent below total shows the abort came before the last byte; no object may be left behind.
  EXPECT_LT(sent, total);
  simstorage::StoredObject object;
  EXPECT_FALSE(store().Find("PaaS/slow", object));

  store().SetThrottle(0);
  // After Unit, puts need a fresh Init; this one and the next put must succeed at full speed.
  ASSERT_EQ(OB_OSS_Init(kKeyId, kSecret, Endpoint(), kBucket), 1);
  EXPECT_EQ(Put("PaaS/after", MakeFile("after.txt", "after")), 1);
}

}  // namespace
}  // namespace obtest
