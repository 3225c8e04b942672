// Upload jobs against cloudsim and the simulated object storage: the message
// sequence, refusals, failed puts, jobs queued behind the upload lock and
// a job whose window has closed.
#include <gtest/gtest.h>
#include <json/json.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "message_recorder.h"
#include "support_files.h"
#include "worker_fixture.h"
#include "workers/upload_task.h"

namespace {

// A text that fails to parse is reported with its content but still pushed as an empty value, so
// indices keep matching the recorder's order.
std::vector<Json::Value> Parse(const std::vector<std::string>& texts) {
  std::vector<Json::Value> objects;
  for (const std::string& text : texts) {
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(text, value)) << text;
    objects.push_back(value);
  }
  return objects;
}

class UploadTaskTest : public WorkerFixture {
 protected:
  // Every job uploads the fixture's one sample file; only the task id and the phone list vary
  // between tests.
  tagUploadFieInfo Job(const char* taskId, std::vector<tagPhoneInfo> phones) {
    tagUploadFieInfo job;
    job.taskId = CString(taskId);
    job.filePath = CString(file);
    job.phones = std::move(phones);
    return job;
  }
  // Written into the fixture's temporary folder as each test starts: 256 KiB under an .apk name,
  // whose extension the stored key must keep.
  std::string file = WriteSample(temp.file("game.apk"), 256 * 1024);
};

TEST_F(UploadTaskTest, ThreePhonesWithOneRefusalSendPollsThenOneHundredThenOnePerPhone) {
  store.store().SetThrottle(1024 * 1024);  // a quarter second, so the job polls
  MessageRecorder recorder;
  UploadTaskThread(recorder.Window(), UM_TASK_RESULT,
                   Job("T1", {Phone("AC21010010001", "一号"), Phone("NOSUCHPAD", "坏"), Phone("AC21010010003", "三号")}));
  const std::vector<Json::Value> messages = Parse(recorder.Texts());
  // The fewest possible: one polled progress message, the stored message at 100, and one result
  // for each of the three phones.
  ASSERT_GE(messages.size(), 5u);
  // The last four messages are the one at 100 and the three phone results, so everything before
  // them is polling.
  const size_t hundred = messages.size() - 4;
  for (size_t i = 0; i < hundred; ++i) {
    EXPECT_EQ(messages[i]["paas_prog"], "0");
    EXPECT_TRUE(messages[i]["upload_prog"].isInt());
    EXPECT_FALSE(messages[i].isMember("padcode"));
  }
  EXPECT_EQ(messages[hundred]["upload_prog"], 100);
  EXPECT_EQ(messages[hundred]["stored"], "1");
  EXPECT_EQ(messages[hundred]["paas_prog"], "0");

  const char* codes[] = {"AC21010010001", "NOSUCHPAD", "AC21010010003"};
  const char* names[] = {"一号", "坏", "三号"};
  const char* results[] = {"1", "0", "1"};
  // Results come in the job's phone order, and paas_prog counts 1 to 3 even through the refused
  // phone, whose result is "0".
  for (int i = 0; i < 3; ++i) {
    const Json::Value& m = messages[hundred + 1 + i];
    EXPECT_EQ(m["task_id"], "T1");
    EXPECT_EQ(m["file_path"], file);
    EXPECT_EQ(m["url"], "");
    EXPECT_EQ(m["upload_prog"], 100);
    EXPECT_EQ(m["paas_prog"], std::to_string(i + 1));
    EXPECT_EQ(m["padcode"], codes[i]);
    EXPECT_EQ(m["phone_name"], names[i]);
    EXPECT_EQ(m["result"], results[i]) << codes[i];
  }

  // Stored once, under the prefix and the file's extension, and fetched by
  // both phones, which keep it under the user's file name.
  std::vector<std::string> uploads;
  // The refused phone adds no relay event, so only the two accepted phones are counted.
  for (const std::string& e : RelayEvents())
    if (e.starts_with("fileupload ")) uploads.push_back(e);
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[0], "fileupload AC21010010001 game.apk");
  std::string key;
  for (const Json::Value& request : sim.admin().Log()) {
    Json::Value body, params;
    if (!Json::Reader().parse(request["body"].asString(), body) || body["act"] != "command/pad/fileupload") continue;
    Json::Reader().parse(body["params"].asString(), params);
    const std::string url = params["fileUrl"].asString();
    // For a URL ending "/PaaS/abc.apk", find lands on the slash and +1 leaves "PaaS/abc.apk";
    // without that segment, npos + 1 wraps to 0 and the whole URL fails the check below.
    key = url.substr(url.find("/PaaS/") + 1);
  }
  EXPECT_TRUE(key.starts_with("PaaS/") && key.ends_with(".apk")) << key;
  simstorage::StoredObject object;
  ASSERT_TRUE(store.store().Find(key, object)) << key;
  EXPECT_EQ(object.size, 256u * 1024);
}

TEST_F(UploadTaskTest, FailedPutReportsEveryPhoneAsFailedAndReleasesTheLock) {
  DeploymentSettings wrong = Storage();
  // A wrong secret makes the storage put fail while the phones themselves stay valid.
  wrong.ossAccessKeySecret = CString("NotTheSecret0000000000000000000");
  ConfigureUploadStorage(wrong);
  MessageRecorder failed;
  UploadTaskThread(failed.Window(), UM_TASK_RESULT, Job("T1", {Phone("AC21010010001", "a"), Phone("AC21010010002", "b")}));
  const std::vector<Json::Value> messages = Parse(failed.Texts());
  ASSERT_GE(messages.size(), 3u);
  // The upload never completes, so no message may claim 100.
  for (const Json::Value& m : messages) EXPECT_NE(m["upload_prog"], 100);
  // The failure itself is said before the phones are.
  EXPECT_EQ(messages[messages.size() - 3]["stored"], "0");
  EXPECT_FALSE(messages[messages.size() - 3].isMember("phone_name"));
  EXPECT_EQ(messages[messages.size() - 2]["result"], "0");
  EXPECT_EQ(messages[messages.size() - 2]["paas_prog"], "1");
  EXPECT_EQ(messages.back()["result"], "0");
  EXPECT_EQ(messages.back()["paas_prog"], "2");
  // No phone is told to fetch a file that was never stored.
  for (const std::string& e : RelayEvents()) EXPECT_FALSE(e.starts_with("fileupload")) << e;

  ConfigureUploadStorage(Storage());
  MessageRecorder next;
  // Run on its own thread and joined: if the failed job had kept the upload lock, this join would
  // hang.
  std::thread job([&] { UploadTaskThread(next.Window(), UM_TASK_RESULT, Job("T2", {Phone("AC21010010001", "a")})); });
  job.join();
  const std::vector<Json::Value> after = Parse(next.Texts());
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after.back()["result"], "1");
}

TEST_F(UploadTaskTest, SecondJobWaitsForTheWholeFirstJob) {
  // At 2 MiB per second each 256 KiB put lasts about an eighth of a second, long enough for the
  // second thread to queue behind the first.
  store.store().SetThrottle(2 * 1024 * 1024);
  MessageRecorder recorder;
  const TaskWindow window = recorder.Window();
  std::thread first([&] { UploadTaskThread(window, UM_TASK_RESULT, Job("A", {Phone("AC21010010001", "a")})); });
  std::thread second([&] { UploadTaskThread(window, UM_TASK_RESULT, Job("B", {Phone("AC21010010002", "b")})); });
  first.join();
  second.join();
  const std::vector<Json::Value> messages = Parse(recorder.Texts());
  ASSERT_GE(messages.size(), 4u);
  // Exactly one change of task_id means all of one job's messages came before the other's,
  // whichever job ran first.
  size_t switches = 0;
  for (size_t i = 1; i < messages.size(); ++i)
    if (messages[i]["task_id"] != messages[i - 1]["task_id"]) ++switches;
  EXPECT_EQ(switches, 1u);
  EXPECT_EQ(messages.back()["result"], "1");
}

TEST_F(UploadTaskTest, JobWhoseWindowIsGoneStillRunsToItsEnd) {
  int gone = 0;
  // The handle is the address of a local int, not a window, so posting fails, yet the relay must
  // still see the fetch.
  UploadTaskThread(reinterpret_cast<HWND>(&gone), UM_TASK_RESULT, Job("T", {Phone("AC21010010001", "a")}));
  size_t uploads = 0;
  // starts_with gives a bool, adding 1 for each matching event.
  for (const std::string& e : RelayEvents()) uploads += e.starts_with("fileupload AC21010010001 ");
  EXPECT_EQ(uploads, 1u);
}

TEST_F(UploadTaskTest, JobWithoutPhonesSendsNothing) {
  MessageRecorder recorder;
  // With no phones there is no progress, stored or result message at all.
  UploadTaskThread(recorder.Window(), UM_TASK_RESULT, Job("T", {}));
  EXPECT_TRUE(recorder.Texts().empty());
}

}  // namespace
