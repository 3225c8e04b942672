// Preview refreshes against cloudsim: one file per phone by its exact code,
// the preview lock skipping a refresh, a phone's download in flight
// skipping that phone, unsafe codes refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "message_recorder.h"
#include "support_files.h"
#include "worker_fixture.h"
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
                  {Phone("AC21010010001", "a"), Phone("AC21010010002", "b")}, cache());
  std::vector<std::string> paths = recorder.WaitFor(2);
  ASSERT_EQ(paths.size(), 2u);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths[0], temp.dir() + "phone_preview/AC21010010001.png");
  EXPECT_EQ(paths[1], temp.dir() + "phone_preview/AC21010010002.png");
  for (const std::string& path : paths) EXPECT_TRUE(ReadAllOf(path).starts_with("\x89PNG")) << path;
  // Only the two pictures: no temporary file left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.dir() + "phone_preview"), {}), 2);
}

TEST_F(PreviewRefreshTest, RefreshIsSkippedWhileAnotherHoldsThePreviewLock) {
  MessageRecorder recorder;
  PreviewLock().Lock();
  std::thread skipped([&] { RefreshPreviews(recorder.Window(), UM_TASK_RESULT, {Phone("AC21010010001", "a")}, cache()); });
  skipped.join();
  PreviewLock().Unlock();
  EXPECT_EQ(Screenshots(), 0u);
  EXPECT_TRUE(recorder.Texts().empty());

  RefreshPreviews(recorder.Window(), UM_TASK_RESULT, {Phone("AC21010010001", "a")}, cache());
  EXPECT_EQ(recorder.WaitFor(1).size(), 1u);
  EXPECT_EQ(Screenshots(), 1u);
}

TEST_F(PreviewRefreshTest, PhoneWhoseDownloadHasNotEndedIsSkippedUntilItEnds) {
  MessageRecorder recorder;
  recorder.Hold();
  const std::vector<tagPhoneInfo> page = {Phone("AC21010010001", "a")};
  RefreshPreviews(recorder.Window(), UM_TASK_RESULT, page, cache());
  ASSERT_EQ(recorder.WaitFor(1).size(), 1u);  // its worker is still in the send

  RefreshPreviews(recorder.Window(), UM_TASK_RESULT, page, cache());
  EXPECT_EQ(Screenshots(), 1u);
  recorder.Release();
  // Once the first worker has returned, the phone is refreshed again.
  for (int i = 0; i < 100 && Screenshots() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    RefreshPreviews(recorder.Window(), UM_TASK_RESULT, page, cache());
  }
  EXPECT_EQ(Screenshots(), 2u);
  EXPECT_EQ(recorder.WaitFor(2).size(), 2u);
}

TEST_F(PreviewRefreshTest, CodeThatIsNoSafeFileNameIsNeitherRequestedNorWritten) {
  MessageRecorder recorder;
  RefreshPreviews(recorder.Window(), UM_TASK_RESULT, {Phone("../../escape", "x"), Phone("", "y")}, cache());
  EXPECT_EQ(Screenshots(), 0u);
  EXPECT_TRUE(recorder.Texts().empty());
  EXPECT_FALSE(std::filesystem::exists(temp.dir() + "phone_preview"));
  EXPECT_FALSE(std::filesystem::exists(temp.dir() + "../escape.png"));
}

TEST_F(PreviewRefreshTest, UnknownPhoneReportsAnEmptyText) {
  MessageRecorder recorder;
  RefreshPreviews(recorder.Window(), UM_TASK_RESULT, {Phone("AB12", "x")}, cache());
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

}  // namespace
