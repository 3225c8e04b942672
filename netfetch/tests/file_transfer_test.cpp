// The length probe and the synchronous download: what lands on disk, and
// what a failed transfer leaves alone.
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "file_transfer.h"
#include "local_servers.h"
#include "netfetch.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nftest::HttpServer;
using nftest::RawServer;
using nftest::SendAll;

namespace {

// An 8-byte picture header, 5,000 filler bytes and a trailing NUL, 5,009 bytes in all; the NUL
// checks that a binary body is stored whole.
const std::string kPicture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(5000, '\x7f') + std::string(1, '\0');

class NetfetchDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.routes().Get("/shot.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kPicture, "image/png");
    });
    server_.routes().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      // A same-server redirect: the stored file must hold the target's body, not the redirect
      // answer's.
      res.set_redirect("/shot.png");
    });
    server_.routes().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/hostname");
    });
    server_.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    server_.routes().Get("/unsized", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        sink.write("abc", 3);
        sink.done();
        return true;
      });
    });
    server_.routes().Get("/endless", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("image/png", [](size_t offset, httplib::DataSink& sink) {
        static const std::string block(1 << 20, 'p');
        // Stops once the offset exceeds 32 MiB plus one 1 MiB block, so about 34 MiB is offered
        // with no Content-Length: past the limit, yet finite.
        if (offset > kNfMaxDownloadFileBytes + block.size()) return false;
        return sink.write(block.data(), block.size());
      });
    });
    server_.Start();
  }

  // Names in the folder other than the target's: leftovers of a transfer.
  std::vector<std::string> Leftovers(const std::string& keep) const {
    // Any temporary file beside the target that outlives the transfer shows up here.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path()))
      if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
    return names;
  }

  HttpServer server_;
  yctest::TempDir dir_;
};

TEST_F(NetfetchDownload, CreatesMissingFoldersAndStoresTheBody) {
  // The suite builds cache paths with backslashes as well as slashes.
  const std::string path = dir_.dir() + "cache\\预览/a.png";
  ASSERT_EQ(1, NF_CURL_DownloadFile(CString(server_.Url("/shot.png")), CString(path)));
  // The same folders read back with slashes only, so the backslash was taken as a separator.
  EXPECT_EQ(kPicture, yctest::ReadFile(dir_.dir() + "cache/预览/a.png"));
}

TEST_F(NetfetchDownload, RedirectStoresOnlyTheFinalBody) {
  const std::string path = dir_.file("a.png");
  ASSERT_EQ(1, NF_CURL_DownloadFile(CString(server_.Url("/moved")), CString(path)));
  EXPECT_EQ(kPicture, yctest::ReadFile(path));
  // No temporary file is left behind after the rename.
  EXPECT_TRUE(Leftovers("a.png").empty());
}

TEST_F(NetfetchDownload, FailedTransferLeavesTheOldFileAndNoLeftovers) {
  RawServer cutShort([](int fd, const std::string&) {
    // Announces 1000 bytes, sends 7 and closes, so the transfer ends incomplete.
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\npartial");
  });
  RawServer announcedHuge([](int fd, const std::string&) {
    // Announces one byte more than kNfMaxDownloadFileBytes, then sends only 7.
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kNfMaxDownloadFileBytes + 1) +
                    "\r\nConnection: close\r\n\r\npartial");
  });
  const struct {
    const char* name;
    std::string url;
  } cases[] = {
      {"larger than the limit, announced", announcedHuge.Url("/x.png")},
      {"larger than the limit, unannounced", server_.Url("/endless")},
      {"error status", server_.Url("/missing")},
      {"connection cut short", cutShort.Url("/x.png")},
      {"redirect to a local file", server_.Url("/to-file")},
      {"local file", "file:///etc/hostname"},
      {"refused connection", "http://127.0.0.1:" + std::to_string(nftest::ClosedPort()) + "/x.png"},
  };
  const std::string path = dir_.file("a.png");
  // Each case starts again from the same old file, so no case depends on the ones before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    yctest::WriteFile(path, "old picture");
    EXPECT_EQ(0, NF_CURL_DownloadFile(CString(c.url), CString(path)));
    EXPECT_EQ("old picture", yctest::ReadFile(path));
    EXPECT_TRUE(Leftovers("a.png").empty());
  }
}

// A server that drips its picture a few bytes a second is given up after
// the stall time, however long it would go on; left alone, this one would
// end after 30 s with the picture seemingly whole.
TEST_F(NetfetchDownload, ADrippingServerFailsTheDownloadAfterTheStallTime) {
  RawServer dripping([&dripping](int fd, const std::string&) {
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n");
    // One byte every 100 ms, about 10 bytes a second, far under 1 KiB a second; unreleased, the
    // loop would run 300 times, 30 s.
    for (int i = 0; i < 300 && !dripping.WaitReleased(std::chrono::milliseconds(100)); ++i) SendAll(fd, "p");
  });
  const std::string path = dir_.file("a.png");
  yctest::WriteFile(path, "old picture");
  const auto start = std::chrono::steady_clock::now();
  // A stall time of 2 s, and the 10 s bound checks that the stall limit, not the server's 30 s,
  // ended the transfer.
  EXPECT_FALSE(netfetch::DownloadToFile(CString(dripping.Url("/x.png")), CString(path), {}, kNfMaxDownloadFileBytes, 2));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // Released only after the client gave up, so the server thread can leave its loop.
  dripping.Release();
  EXPECT_EQ("old picture", yctest::ReadFile(path));
  EXPECT_TRUE(Leftovers("a.png").empty());
}

TEST_F(NetfetchDownload, SynchronousDownloadLeavesTheProgressRecordAlone) {
  tagTaskInfo before{}, after{};
  NF_CURL_QueryDownloadInfo(before);
  ASSERT_EQ(1, NF_CURL_DownloadFile(CString(server_.Url("/shot.png")), CString(dir_.file("a.png"))));
  NF_CURL_QueryDownloadInfo(after);
  // The synchronous call must not touch the background record, so every byte stays equal.
  EXPECT_EQ(0, memcmp(&before, &after, sizeof before));
}

TEST_F(NetfetchDownload, ProbeReportsAnnouncedLengthOrItsAbsence) {
  // The announced length equals the 5,009 bytes served.
  EXPECT_EQ(static_cast<double>(kPicture.size()), NF_CURL_GetFileLenght(CString(server_.Url("/shot.png"))));
  // A chunked answer announces no length, giving -1.
  EXPECT_EQ(-1.0, NF_CURL_GetFileLenght(CString(server_.Url("/unsized"))));
  const std::string closed = "http://127.0.0.1:" + std::to_string(nftest::ClosedPort()) + "/";
  // A refused connection and a non-http URL both read as failure, 0.
  EXPECT_EQ(0.0, NF_CURL_GetFileLenght(CString(closed)));
  EXPECT_EQ(0.0, NF_CURL_GetFileLenght(CString("file:///etc/hostname")));
}

}  // namespace
