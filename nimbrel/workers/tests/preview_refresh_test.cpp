// Preview refreshes against cloudsim: one file per phone by its exact code,
// each report bringing the picture made for its tile; an unchanged or a
// refused picture neither downloaded (counted in cloudsim's request log) nor
// decoded again; the preview lock skipping a refresh, a phone's download in
// flight skipping that phone, unsafe codes refused; pictures that declare
// too many pixels refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "local_servers.h"
#include "message_recorder.h"
#include "png_fixture.h"
#include "preview_samples.h"
#include "support_files.h"
#include "worker_fixture.h"
#include "workers/preview_files.h"
#include "workers/preview_refresh.h"
#include "workers/preview_update.h"
#include "workers/worker_locks.h"

namespace {

const QSize kPortraitTile(107, 190);
const QSize kLandscapeTile(190, 107);

class PreviewRefreshTest : public WorkerFixture {
 protected:
  size_t Screenshots() {
    const std::vector<std::string> acts = RelayActs();
    return std::count(acts.begin(), acts.end(), "command/pad/screenshot");
  }
  CString cache() const { return CString(temp.dir() + "phone_preview/"); }

  static PreviewPage Page(std::vector<tagPhoneInfo> phones, bool landscape = false, std::vector<int64_t> shown = {}) {
    PreviewPage page;
    page.phones = std::move(phones);
    const QSize tile = landscape ? kLandscapeTile : kPortraitTile;
    page.tileWidth = tile.width();
    page.tileHeight = tile.height();
    page.landscape = landscape;
    page.shown = std::move(shown);
    return page;
  }
  void Refresh(MessageRecorder& recorder, const PreviewPage& page) {
    RefreshPreviews(recorder.Window(), UM_TASK_RESULT, page, cache());
  }

  // True once no update of the phone's preview runs: its report, if it
  // makes one, has been received.
  bool Settled(const char* code) {
    const CString path = PreviewFilePath(cache(), CString(code));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (BeginPreviewUpdate(path)) {
        EndPreviewUpdate(path);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The answers cloudsim gave to the downloads of the phone's screenshots,
  // by status: 200 carried the picture, 304 said it had not changed.
  std::map<int, int> Downloads(const std::string& code) {
    std::map<int, int> answers;
    for (const Json::Value& request : sim.admin().Log())
      if (request["path"].asString().starts_with("/files/shots/" + code + "_")) ++answers[request["status"].asInt()];
    return answers;
  }
};

TEST_F(PreviewRefreshTest, EachPhoneGetsItsOwnPictureByItsExactPath) {
  MessageRecorder recorder;
  Refresh(recorder, Page({Phone("AC21010010001", "a"), Phone("AC21010010002", "b")}));
  std::vector<std::string> paths = recorder.WaitFor(2);
  ASSERT_EQ(paths.size(), 2u);
  for (const QImage& picture : recorder.Pictures()) EXPECT_EQ(picture.size(), kPortraitTile);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths[0], temp.dir() + "phone_preview/AC21010010001.png");
  EXPECT_EQ(paths[1], temp.dir() + "phone_preview/AC21010010002.png");
  for (const std::string& path : paths) EXPECT_TRUE(ReadAllOf(path).starts_with("\x89PNG")) << path;
  // Only the two pictures: no temporary file left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.dir() + "phone_preview"), {}), 2);
}

// The window's thread gets the picture made for the tile: stretched to its
// size and, for tiles that lie on their side, turned a quarter
// counter-clockwise (the top of the screen to the left). Turning an
// unchanged picture for the new tiles decodes the file it has, with no
// second download, and writes no other file.
TEST_F(PreviewRefreshTest, PictureComesMadeForItsTile) {
  const char* code = "AC21010010001";
  ASSERT_TRUE(sim.admin().GiveScreenshot(code, Encoded(TwoHalves(720, 1280))));
  MessageRecorder recorder;
  const std::vector<tagPhoneInfo> phones{Phone(code, "a")};
  Refresh(recorder, Page(phones));
  ASSERT_EQ(recorder.WaitFor(1).size(), 1u);
  const QImage upright = recorder.Pictures()[0];
  ASSERT_EQ(upright.size(), kPortraitTile);
  EXPECT_TRUE(Near(upright.pixelColor(50, 10), kTopColour));
  EXPECT_TRUE(Near(upright.pixelColor(50, 180), kBottomColour));

  ASSERT_TRUE(Settled(code));
  Refresh(recorder, Page(phones, true));
  ASSERT_EQ(recorder.WaitFor(2).size(), 2u);
  const QImage lying = recorder.Pictures()[1];
  ASSERT_EQ(lying.size(), kLandscapeTile);
  EXPECT_TRUE(Near(lying.pixelColor(10, 50), kTopColour));
  EXPECT_TRUE(Near(lying.pixelColor(180, 50), kBottomColour));
  EXPECT_EQ(Downloads(code), (std::map<int, int>{{200, 1}, {304, 1}}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.dir() + "phone_preview"), {}), 1);
}

// A picture its tile shows is not downloaded again while cloudsim still has
// it (304), nor decoded: nothing is reported. A tile that lost it gets it
// again from the file; a new picture is downloaded and reported.
TEST_F(PreviewRefreshTest, UnchangedPictureIsNeitherFetchedNorDecodedAgain) {
  const char* code = "AC21010010001";
  ASSERT_TRUE(sim.admin().GiveScreenshot(code, Encoded(TwoHalves(360, 640))));
  MessageRecorder recorder;
  const std::vector<tagPhoneInfo> phones{Phone(code, "a")};
  Refresh(recorder, Page(phones));
  ASSERT_EQ(recorder.WaitFor(1).size(), 1u);
  const int64_t shown = recorder.Pictures()[0].cacheKey();

  ASSERT_TRUE(Settled(code));
  Refresh(recorder, Page(phones, false, {shown}));
  ASSERT_TRUE(Settled(code));
  EXPECT_EQ(recorder.Texts().size(), 1u);
  EXPECT_EQ(Downloads(code), (std::map<int, int>{{200, 1}, {304, 1}}));

  Refresh(recorder, Page(phones));
  ASSERT_EQ(recorder.WaitFor(2).size(), 2u);
  EXPECT_EQ(recorder.Pictures()[1].size(), kPortraitTile);
  EXPECT_EQ(Downloads(code), (std::map<int, int>{{200, 1}, {304, 2}}));

  ASSERT_TRUE(Settled(code));
  ASSERT_TRUE(sim.admin().GiveScreenshot(code, Encoded(TwoHalves(360, 640, kBottomColour, kTopColour))));
  Refresh(recorder, Page(phones, false, {recorder.Pictures()[1].cacheKey()}));
  ASSERT_EQ(recorder.WaitFor(3).size(), 3u);
  EXPECT_TRUE(Near(recorder.Pictures()[2].pixelColor(50, 10), kBottomColour));
  EXPECT_EQ(Downloads(code), (std::map<int, int>{{200, 2}, {304, 2}}));
}

// A refused picture (more pixels than may be decoded, stopped at its head;
// data that cannot be decoded) is reported once, as an empty text, and its
// file removed; while cloudsim still has it, later refreshes neither
// download nor report it. Once the screen changes its tile gets a picture.
TEST_F(PreviewRefreshTest, RefusedPictureIsNotFetchedAgainUntilItChanges) {
  const struct {
    const char* code;
    std::string picture;
  } cases[] = {
      {"AC21010010001", yctest::BlackPng(20000, 20000)},
      {"AC21010010002", yctest::BlackPng(2000, 2000).substr(0, 33) + std::string(200000, '\x5a')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(sim.admin().GiveScreenshot(c.code, c.picture));
    MessageRecorder recorder;
    const std::vector<tagPhoneInfo> phones{Phone(c.code, "x")};
    for (int round = 0; round < 3; ++round) {
      Refresh(recorder, Page(phones));
      ASSERT_TRUE(Settled(c.code));
    }
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{""});
    EXPECT_TRUE(recorder.Pictures()[0].isNull());
    EXPECT_EQ(Downloads(c.code), (std::map<int, int>{{200, 1}, {304, 2}}));
    EXPECT_FALSE(std::filesystem::exists(PreviewFilePath(cache(), CString(c.code)).ToUtf8()));

    ASSERT_TRUE(sim.admin().TakeBackScreenshot(c.code));
    Refresh(recorder, Page(phones));
    ASSERT_EQ(recorder.WaitFor(2).size(), 2u);
    EXPECT_EQ(recorder.Pictures()[1].size(), kPortraitTile);
  }
}

TEST_F(PreviewRefreshTest, RefreshIsSkippedWhileAnotherHoldsThePreviewLock) {
  MessageRecorder recorder;
  PreviewLock().Lock();
  std::thread skipped([&] { Refresh(recorder, Page({Phone("AC21010010001", "a")})); });
  skipped.join();
  PreviewLock().Unlock();
  EXPECT_EQ(Screenshots(), 0u);
  EXPECT_TRUE(recorder.Texts().empty());

  Refresh(recorder, Page({Phone("AC21010010001", "a")}));
  EXPECT_EQ(recorder.WaitFor(1).size(), 1u);
  EXPECT_EQ(Screenshots(), 1u);
}

TEST_F(PreviewRefreshTest, PhoneWhoseDownloadHasNotEndedIsSkippedUntilItEnds) {
  MessageRecorder recorder;
  recorder.Hold();
  const PreviewPage page = Page({Phone("AC21010010001", "a")});
  Refresh(recorder, page);
  ASSERT_EQ(recorder.WaitFor(1).size(), 1u);  // its worker is still in the send

  Refresh(recorder, page);
  EXPECT_EQ(Screenshots(), 1u);
  recorder.Release();
  // Once the first worker has returned, the phone is refreshed again.
  for (int i = 0; i < 100 && Screenshots() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Refresh(recorder, page);
  }
  EXPECT_EQ(Screenshots(), 2u);
  EXPECT_EQ(recorder.WaitFor(2).size(), 2u);
}

TEST_F(PreviewRefreshTest, CodeThatIsNoSafeFileNameIsNeitherRequestedNorWritten) {
  MessageRecorder recorder;
  Refresh(recorder, Page({Phone("../../escape", "x"), Phone("", "y")}));
  EXPECT_EQ(Screenshots(), 0u);
  EXPECT_TRUE(recorder.Texts().empty());
  EXPECT_FALSE(std::filesystem::exists(temp.dir() + "phone_preview"));
  EXPECT_FALSE(std::filesystem::exists(temp.dir() + "../escape.png"));
}

TEST_F(PreviewRefreshTest, UnknownPhoneReportsAnEmptyText) {
  MessageRecorder recorder;
  Refresh(recorder, Page({Phone("AB12", "x")}));
  const std::vector<std::string> texts = recorder.WaitFor(1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "");
}

TEST_F(PreviewRefreshTest, DownloadWithoutAddressReportsEmptyAndWithoutWindowNothing) {
  MessageRecorder recorder;
  DownloadFileThread(recorder.Window(), UM_TASK_RESULT, CString(), CString(temp.file("x.png")));
  DownloadFileThread(TaskWindow{}, UM_TASK_RESULT, CString(), CString(temp.file("y.png")));
  EXPECT_EQ(recorder.Texts(), std::vector<std::string>{""});
  EXPECT_FALSE(std::filesystem::exists(temp.file("x.png")));
}

// A picture that declares more pixels than may be decoded (20000 x 20000 in
// some 50 KB) is no preview or QR code: the window is told nothing arrived
// and the file is gone, so nothing ever decodes it. A phone's picture
// arrives as before.
TEST(PictureDownload, PictureDeclaringTooManyPixelsIsRefusedAndRemoved) {
  const std::string bomb = yctest::BlackPng(20000, 20000);
  const std::string phone = yctest::BlackPng(720, 1280);
  nftest::HttpServer server;
  server.routes().Get("/bomb.png", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(bomb, "image/png");
  });
  server.routes().Get("/phone.png", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(phone, "image/png");
  });
  server.Start();
  yctest::TempDir temp;
  MessageRecorder recorder;
  DownloadFileThread(recorder.Window(), UM_TASK_RESULT, CString(server.Url("/bomb.png")), CString(temp.file("a.png")));
  DownloadFileThread(recorder.Window(), UM_TASK_RESULT, CString(server.Url("/phone.png")), CString(temp.file("b.png")));
  EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"", temp.file("b.png")}));
  EXPECT_FALSE(std::filesystem::exists(temp.file("a.png")));
  EXPECT_EQ(ReadAllOf(temp.file("b.png")), phone);
}

}  // namespace
