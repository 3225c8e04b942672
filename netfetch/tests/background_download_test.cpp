// The background download: its states and progress as a caller polls them,
// the old file kept until the new one is complete, and one download at a time.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "local_servers.h"
#include "netfetch.h"
#include "support/temp_dir.h"

using nftest::HttpServer;

namespace {

// 40,000 of the 100,000 bytes go out before the gate, so progress reads exactly 40 percent while
// the download is held.
constexpr size_t kTotal = 100000;
constexpr size_t kFirstPart = 40000;
// Repeating a to z makes a dropped or misplaced byte show up when the stored file is compared.
const std::string kBody = [] {
  std::string s(kTotal, '\0');
  for (size_t i = 0; i < kTotal; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}();

// Holds every transfer of the gated file after its first part until opened.
struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  // inFlight counts GET transfers under way; maxInFlight keeps its peak, which must stay 1 if only
  // one download runs at a time.
  int inFlight = 0;
  int maxInFlight = 0;
  int transfers = 0;

  void Open() {
    std::lock_guard guard(mutex);
    open = true;
    cv.notify_all();
  }
  void Pass() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [this] { return open; });
  }
};

template <typename Pred>
bool WaitUntil(Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

tagTaskInfo Query() {
  tagTaskInfo info{};
  NF_CURL_QueryDownloadInfo(info);
  return info;
}

bool Running(const tagTaskInfo& info) { return info.nState == 1 || info.nState == 2; }

class NetfetchBackground : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.routes().Get("/gated.bin", [this](const httplib::Request& req, httplib::Response& res) {
      // httplib serves HEAD through this Get route too; only GET requests count as transfers, so a
      // length probe is left out of the counts.
      const bool transfer = req.method == "GET";
      if (transfer) {
        std::lock_guard guard(gate_.mutex);
        ++gate_.transfers;
        gate_.maxInFlight = std::max(gate_.maxInFlight, ++gate_.inFlight);
      }
      res.set_content_provider(
          kTotal, "application/octet-stream",
          [this](size_t offset, size_t, httplib::DataSink& sink) {
            // Past the first part the provider blocks until the test opens the gate, freezing
            // progress at kFirstPart.
            if (offset >= kFirstPart) gate_.Pass();
            // The call at offset 0 writes bytes 0 to 40,000; the call at offset 40,000 writes the
            // remaining 60,000.
            const size_t end = offset < kFirstPart ? kFirstPart : kTotal;
            sink.write(kBody.data() + offset, end - offset);
            return true;
          },
          [this, transfer](bool) {
            std::lock_guard guard(gate_.mutex);
            if (transfer) --gate_.inFlight;
          });
    });
    server_.routes().Get("/unsized", [](const httplib::Request&, httplib::Response& res) {
      // Chunked encoding carries no Content-Length, so the download sees no announced total.
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        sink.write("abc", 3);
        sink.done();
        return true;
      });
    });
    server_.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    server_.Start();
    // Waits out any download left by an earlier test, so each test starts with none running.
    NF_CURL_WaitDownloadFinish();
  }
  void TearDown() override {
    // Opening the gate first lets a held transfer finish; waiting behind a shut gate would block
    // forever.
    gate_.Open();
    NF_CURL_WaitDownloadFinish();
  }

  Gate gate_;
  HttpServer server_;
  yctest::TempDir dir_;
};

TEST_F(NetfetchBackground, ReportsStatesAndProgressAndReplacesTheFileAtTheEnd) {
  const std::string url = server_.Url("/gated.bin");
  const std::string path = dir_.file("安装包.bin");
  yctest::WriteFile(path, "old");
  ASSERT_EQ(1, NF_CURL_Download(CString(url), CString(path)));

  tagTaskInfo info = Query();
  EXPECT_TRUE(Running(info)) << info.nState;
  EXPECT_EQ(CString(url), CString(info.szUrl));
  EXPECT_EQ(CString(path), CString(info.szPath));
  EXPECT_EQ(kTotal, info.nTotalSize);

  // Polls until the held first part is fully counted; the assignment keeps the last record for the
  // checks below.
  ASSERT_TRUE(WaitUntil([&] { return (info = Query()).nDownloadSize == kFirstPart; }));
  EXPECT_EQ(2, info.nState);
  EXPECT_FLOAT_EQ(40.0f, info.fPercent);
  // The old content is still in place while the first part has already arrived.
  EXPECT_EQ("old", yctest::ReadFile(path));

  gate_.Open();
  ASSERT_TRUE(WaitUntil([&] { return !Running(info = Query()); }));
  // Finished is only published once the complete file is in place.
  EXPECT_EQ(3, info.nState);
  EXPECT_EQ(kBody, yctest::ReadFile(path));
  EXPECT_EQ(kTotal, info.nDownloadSize);
  EXPECT_FLOAT_EQ(100.0f, info.fPercent);
}

TEST_F(NetfetchBackground, UnannouncedLengthKeepsPercentageAtZero) {
  const std::string path = dir_.file("a.txt");
  ASSERT_EQ(1, NF_CURL_Download(CString(server_.Url("/unsized")), CString(path)));
  NF_CURL_WaitDownloadFinish();
  const tagTaskInfo info = Query();
  EXPECT_EQ(3, info.nState);
  EXPECT_EQ(4294967295u, info.nTotalSize);
  EXPECT_EQ(3u, info.nDownloadSize);
  // With no total there is nothing to divide by, so 3 received bytes still read as 0 percent.
  EXPECT_EQ(0.0f, info.fPercent);
  EXPECT_EQ("abc", yctest::ReadFile(path));
}

TEST_F(NetfetchBackground, ErrorAnswerFailsAndKeepsTheOldFile) {
  const std::string path = dir_.file("a.txt");
  yctest::WriteFile(path, "old");
  ASSERT_EQ(1, NF_CURL_Download(CString(server_.Url("/missing")), CString(path)));
  NF_CURL_WaitDownloadFinish();
  // State 6, failed: a 404 is a completed transfer but not a file worth storing.
  EXPECT_EQ(6, Query().nState);
  EXPECT_EQ("old", yctest::ReadFile(path));
}

TEST_F(NetfetchBackground, UnreachableUrlIsRefusedAndLeavesTheRecordIdle) {
  const std::string url = "http://127.0.0.1:" + std::to_string(nftest::ClosedPort()) + "/x";
  // The start itself is refused, so no worker runs; the record stays idle, yet it holds this URL.
  EXPECT_EQ(0, NF_CURL_Download(CString(url), CString(dir_.file("x"))));
  const tagTaskInfo info = Query();
  EXPECT_EQ(0, info.nState);
  EXPECT_EQ(CString(url), CString(info.szUrl));
}

TEST_F(NetfetchBackground, TextsOfTwoHundredSixtyUnitsAreRefusedAndTheRecordIsKept) {
  const std::string base = server_.Url("/unsized?q=");
  // 259 units plus the terminating NUL fill szUrl[260] exactly; one more unit no longer fits.
  const std::string url259 = base + std::string(259 - base.size(), 'x');
  ASSERT_EQ(1, NF_CURL_Download(CString(url259), CString(dir_.file("a"))));
  NF_CURL_WaitDownloadFinish();
  const tagTaskInfo before = Query();
  EXPECT_EQ(CString(url259), CString(before.szUrl));

  EXPECT_EQ(0, NF_CURL_Download(CString(url259 + "x"), CString(dir_.file("b"))));
  // A path of 260 or more units is refused the same way.
  EXPECT_EQ(0, NF_CURL_Download(CString(url259), CString(dir_.dir() + std::string(260, 'p'))));
  const tagTaskInfo after = Query();
  // A byte-wise compare: the refused starts change no field of the record.
  EXPECT_EQ(0, memcmp(&before, &after, sizeof before));
}

TEST_F(NetfetchBackground, ConcurrentStartsNeverRunTwoDownloadsAtOnce) {
  const std::string url = server_.Url("/gated.bin");
  std::vector<std::future<int>> starts;
  for (int i = 0; i < 3; ++i) {
    const std::string path = dir_.file("f" + std::to_string(i));
    // Three threads race to start; each call returns 1 or 0, and the sum is checked against the
    // server's transfer count.
    starts.push_back(std::async(std::launch::async, [url, path] { return NF_CURL_Download(CString(url), CString(path)); }));
  }
  ASSERT_TRUE(WaitUntil([&] { return Query().nDownloadSize == kFirstPart; }));
  // A second download started beside the first would reach the server now.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  gate_.Open();
  int started = 0;
  for (auto& s : starts) started += s.get();
  NF_CURL_WaitDownloadFinish();

  std::lock_guard guard(gate_.mutex);
  EXPECT_GE(started, 1);
  // Each successful start made exactly one GET, and no two of them overlapped.
  EXPECT_EQ(started, gate_.transfers);
  EXPECT_EQ(1, gate_.maxInFlight);
  EXPECT_EQ(3, Query().nState);
}

}  // namespace
