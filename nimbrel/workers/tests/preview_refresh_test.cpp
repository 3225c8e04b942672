// Preview refreshes against cloudsim: one file per phone by its exact code,
// the preview lock skipping a refresh, a phone's download in flight
// skipping that phone, unsafe codes refused, the landscape copy made by the
// worker; pictures that declare too many pixels refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/image_header.h"
#include "local_servers.h"
#include "message_recorder.h"
#include "png_fixture.h"
#include "support_files.h"
#include "worker_fixture.h"
#include "workers/preview_files.h"
#include "workers/preview_refresh.h"
#include "workers/worker_locks.h"

namespace {

class PreviewRefreshTest : public WorkerFixture {
 protected:
  size_t Screenshots() {
    const std::vector<std::string> acts = RelayActs();
    return std::count(acts.begin(), acts.end(), "command/pad/screenshot");
  }
  CString cache() const { return CString(temp.dir() + "phone_preview/"); }
};

TEST_F(PreviewRefreshTest, EachPhoneGetsItsOwnPictureByItsExactPath) {
  MessageRecorder recorder;
  RefreshPreviews(recorder.Window(), UM_TASK_RESULT,
                  {Phone("AC21010010001", "a"), Phone("AC21010010002", "b")}, cache(), false);
  std::vector<std::string> paths = recorder.WaitFor(2);
  ASSERT_EQ(paths.size(), 2u);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths[0], temp.dir() + "phone_preview/AC21010010001.png");
  EXPECT_EQ(paths[1], temp.dir() + "phone_preview/AC21010010002.png");
  for (const std::string& path : paths) EXPECT_TRUE(ReadAllOf(path).starts_with("\x89PNG")) << path;
  // Only the two pictures: no temporary file left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.dir() + "phone_preview"), {}), 2);
}

// In landscape the worker turns the picture before it reports it, so the
// window only shows the turned copy; in portrait it writes none.
TEST_F(PreviewRefreshTest, LandscapeCopyIsWrittenByTheWorkerBeforeItReports) {
  MessageRecorder recorder;
  RefreshPreviews(recorder.Window(), UM_TASK_RESULT, {Phone("AC21010010001", "a")}, cache(), false);
  const std::vector<std::string> portrait = recorder.WaitFor(1);
  ASSERT_EQ(portrait.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(LandscapePathOf(CString(portrait[0])).ToUtf8()));

  RefreshPreviews(recorder.Window(), UM_TASK_RESULT, {Phone("AC21010010002", "b")}, cache(), true);
  const std::vector<std::string> paths = recorder.WaitFor(2);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[1], temp.dir() + "phone_preview/AC21010010002.png");
  const auto upright = yc::DeclaredImageExtent(ReadAllOf(paths[1]));
  const auto lying = yc::DeclaredImageExtent(ReadAllOf(LandscapePathOf(CString(paths[1])).ToUtf8()));
  ASSERT_TRUE(upright && lying);
  EXPECT_EQ(lying->width, upright->height);
  EXPECT_EQ(lying->height, upright->width);
}

TEST_F(PreviewRefreshTest, RefreshIsSkippedWhileAnotherHoldsThePreviewLock) {
  MessageRecorder recorder;
  PreviewLock().Lock();
  std::thread skipped(
      [&] { RefreshPreviews(recorder.Window(), UM_TASK_RESULT, {Phone("AC21010010001", "a")}, cache(), false); });
  skipped.join();
  PreviewLock().Unlock();
  EXPECT_EQ(Screenshots(), 0u);
  EXPECT_TRUE(recorder.Texts().empty());

  RefreshPreviews(recorder.Window(), UM_TASK_RESULT, {Phone("AC21010010001", "a")}, cache(), false);
  EXPECT_EQ(recorder.WaitFor(1).size(), 1u);
  EXPECT_EQ(Screenshots(), 1u);
}

TEST_F(PreviewRefreshTest, PhoneWhoseDownloadHasNotEndedIsSkippedUntilItEnds) {
  MessageRecorder recorder;
  recorder.Hold();
  const std::vector<tagPhoneInfo> page = {Phone("AC21010010001", "a")};
  RefreshPreviews(recorder.Window(), UM_TASK_RESULT, page, cache(), false);
  ASSERT_EQ(recorder.WaitFor(1).size(), 1u);  // its worker is still in the send

  RefreshPreviews(recorder.Window(), UM_TASK_RESULT, page, cache(), false);
  EXPECT_EQ(Screenshots(), 1u);
  recorder.Release();
  // Once the first worker has returned, the phone is refreshed again.
  for (int i = 0; i < 100 && Screenshots() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    RefreshPreviews(recorder.Window(), UM_TASK_RESULT, page, cache(), false);
  }
  EXPECT_EQ(Screenshots(), 2u);
  EXPECT_EQ(recorder.WaitFor(2).size(), 2u);
}

TEST_F(PreviewRefreshTest, CodeThatIsNoSafeFileNameIsNeitherRequestedNorWritten) {
  MessageRecorder recorder;
  RefreshPreviews(recorder.Window(), UM_TASK_RESULT, {Phone("../../escape", "x"), Phone("", "y")}, cache(), false);
  EXPECT_EQ(Screenshots(), 0u);
  EXPECT_TRUE(recorder.Texts().empty());
  EXPECT_FALSE(std::filesystem::exists(temp.dir() + "phone_preview"));
  EXPECT_FALSE(std::filesystem::exists(temp.dir() + "../escape.png"));
}

TEST_F(PreviewRefreshTest, UnknownPhoneReportsAnEmptyText) {
  MessageRecorder recorder;
  RefreshPreviews(recorder.Window(), UM_TASK_RESULT, {Phone("AB12", "x")}, cache(), false);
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
