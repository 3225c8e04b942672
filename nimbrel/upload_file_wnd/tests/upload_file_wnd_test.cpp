// The upload window with the real pipeline: phones from the picker, a file
// named in Chinese, the put into cloudsim's storage and the push to each
// phone, whose log then holds the file's SHA-256. Also the refusals before
// anything starts, a put the storage refuses, stray progress messages, and
// the session's records that outlive the window.
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "ossbridge.h"
#include "select_phone_wnd.h"
#include "storage/object_store.h"
#include "temp_dir.h"
#include "tool_window_fixture.h"
#include "upload_file_wnd.h"
#include "uicore/dialogs.h"
#include "workers/task_message.h"
#include "workers/worker_locks.h"

namespace {

using namespace toolwnd;

constexpr size_t kFileBytes = 20 * 1024 * 1024;

CUploadFileWnd& Uploader(Window& w) { return dynamic_cast<CUploadFileWnd&>(w); }

std::string WriteRandomFile(const std::string& path, size_t size) {
  std::mt19937_64 random(42);
  std::ofstream out(path, std::ios::binary);
  std::string block(1 << 16, '\0');
  for (size_t done = 0; done < size; done += block.size()) {
    for (char& c : block) c = static_cast<char>(random());
    out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - done)));
  }
  return path;
}

std::string Sha256Of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  std::string block(1 << 16, '\0');
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    EVP_DigestUpdate(ctx, block.data(), static_cast<size_t>(in.gcount()));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx, digest, &length);
  EVP_MD_CTX_free(ctx);
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[digest[i] >> 4];
    hex += digits[digest[i] & 15];
  }
  return hex;
}

// The label texts of each row of a list.
std::vector<std::vector<std::string>> Rows(Window& w, const char* list) {
  std::vector<std::vector<std::string>> rows;
  auto* control = dynamic_cast<DuiLib::CListUI*>(Control(w, list));
  if (!control) return rows;
  for (int i = 0; i < control->GetCount(); ++i) {
    auto* row = dynamic_cast<DuiLib::CContainerUI*>(control->GetItemAt(i));
    std::vector<std::string> texts;
    for (int k = 0; row && k < row->GetCount(); ++k) texts.push_back(row->GetItemAt(k)->GetText().ToUtf8());
    rows.push_back(texts);
  }
  return rows;
}

// Ticks the phones named in the picker that opens next and confirms.
void PickPhones(std::vector<std::string> names) {
  uicore::testhook::WhenModal([names](Window& w) {
    auto& picker = dynamic_cast<CSelectPhoneWnd&>(w);
    for (const auto& entry : picker.PhoneChecks())
      for (const std::string& name : names)
        if (entry.phone.name.ToUtf8() == name) entry.check->Selected(true);
    ClickOn(w, "Btn_OK");
  });
}

class UploadWindowTest : public ToolWindowTest {
 protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    Storage(simstorage::kDefaultAccessKeySecret);
  }
  void TearDown() override {
    uicore::ClearScriptedAnswers();
    OB_OSS_Unit();
    ToolWindowTest::TearDown();
  }
  void Storage(const char* secret) {
    DeploymentSettings s;
    const std::string port = std::to_string(sim.storage_port());
    s.ossEndpoint = CString::FromUtf8("127.0.0.1:" + port);
    s.ossBucketName = u"yaochuan";
    s.ossBucketHost = CString::FromUtf8("127.0.0.1:" + port + "/yaochuan");
    s.ossAccessKeyId = CString(simstorage::kDefaultAccessKeyId);
    s.ossAccessKeySecret = CString(secret);
    ConfigureUploadStorage(s);
    OB_OSS_Unit();
    ASSERT_EQ(OB_OSS_Init(s.ossAccessKeyId, s.ossAccessKeySecret, s.ossEndpoint, s.ossBucketName), 1);
  }
  // The "file" lines of a phone's log.
  std::vector<Json::Value> ReceivedFiles(const std::string& padcode) {
    std::vector<Json::Value> files;
    for (const Json::Value& entry : sim.admin().PhoneInput(padcode))
      if (entry["kind"] == "file") files.push_back(entry);
    return files;
  }
  // Chooses two phones and `file`, presses upload and waits for the history.
  void UploadToTwoPhones(Window& w, const std::string& file, size_t historyRows) {
    PickPhones({"云手机01", "工作机A"});
    ClickOn(w, "Btn_SelectPhone");
    EXPECT_EQ(Text(w, "REdt_SelectPhone"), "云手机01; 工作机A; ");
    uicore::ScriptChooserAnswer(QString::fromStdString(file));
    ClickOn(w, "Btn_SelectFile");
    EXPECT_EQ(Text(w, "REdt_SelectFile"), file);
    SaveScreenshot(w, "upload_file.png");
    ClickOn(w, "Btn_Upload");
    EXPECT_EQ(TabPage(w), 1);
    EXPECT_TRUE(IsSelected(w, "Chk_Queue"));
    EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return Rows(w, "List_Result").size() >= historyRows; }, 60000));
  }
  yctest::TempDir temp;
};

TEST_F(UploadWindowTest, AChineseNamedFileReachesBothPhonesWhole) {
  const std::string file = WriteRandomFile(temp.file("测试 安装包.apk"), kFileBytes);
  Run(new CUploadFileWnd, u"UploadFileWnd", [&](Window& w) {
    EXPECT_EQ(w.Title().toStdString(), "上传文件");
    UploadToTwoPhones(w, file, 2);
    EXPECT_EQ(Rows(w, "List_Queue"), (std::vector<std::vector<std::string>>{{"测试 安装包.apk", "100%", "2/2"}}));
    EXPECT_EQ(Rows(w, "List_Result"), (std::vector<std::vector<std::string>>{
                                          {"云手机01", "测试 安装包.apk", "上传成功"},
                                          {"工作机A", "测试 安装包.apk", "上传成功"}}));
    // The boxes keep their texts for a further file.
    EXPECT_EQ(Text(w, "REdt_SelectPhone"), "云手机01; 工作机A; ");
    EXPECT_EQ(Text(w, "REdt_SelectFile"), file);
    SaveScreenshot(w, "upload_file_queue.png");
    ClickOn(w, "Chh_Result");
    SaveScreenshot(w, "upload_file_history.png");

    // A message for no job of this window changes nothing; a total not yet
    // known shows as 0 %.
    const std::string taskId = Uploader(w).Jobs()[0].taskId.ToUtf8();
    for (const std::string& text :
         {std::string(R"({"task_id":"other","upload_prog":50,"paas_prog":"1","phone_name":"x","result":"1"})"),
          R"({"task_id":")" + taskId + R"(","upload_prog":-2147483648,"paas_prog":"0"})", std::string("not json")}) {
      CString message = CString::FromUtf8(text);
      w.Send(UM_TASK_RESULT, reinterpret_cast<WPARAM>(&message), 0);
    }
    EXPECT_EQ(Rows(w, "List_Queue"), (std::vector<std::vector<std::string>>{{"测试 安装包.apk", "0%", "0/2"}}));
    EXPECT_EQ(Rows(w, "List_Result").size(), 2u);
    ClickOn(w, "Btn_Close");
  });
  const std::string sha256 = Sha256Of(file);
  for (const char* padcode : {"AC21010010001", "AC21010010007"}) {
    // The phone fetches the file after the relay has answered.
    std::vector<Json::Value> files;
    EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return !(files = ReceivedFiles(padcode)).empty(); }, 60000));
    ASSERT_EQ(files.size(), 1u) << padcode;
    EXPECT_EQ(files[0]["name"], "测试 安装包.apk");
    EXPECT_EQ(files[0]["size"].asUInt64(), kFileBytes);
    EXPECT_EQ(files[0]["sha256"], sha256);
    EXPECT_EQ(files[0]["installed"], true);
  }
}

// The queue row says the failure, not a percentage that reads as progress.
TEST_F(UploadWindowTest, APutTheStorageRefusesGivesFailedRows) {
  Storage("WrongSecretWrongSecretWrongSe1");
  const std::string file = WriteRandomFile(temp.file("notes.txt"), 64 * 1024);
  Run(new CUploadFileWnd, u"UploadFileWnd", [&](Window& w) {
    UploadToTwoPhones(w, file, 2);
    EXPECT_EQ(Rows(w, "List_Queue"), (std::vector<std::vector<std::string>>{{"notes.txt", "上传失败", "未发送"}}));
    EXPECT_EQ(Rows(w, "List_Result"), (std::vector<std::vector<std::string>>{
                                          {"云手机01", "notes.txt", "上传失败"}, {"工作机A", "notes.txt", "上传失败"}}));
    SaveScreenshot(w, "upload_file_failed.png");
    ClickOn(w, "Btn_Close");
  });
  EXPECT_TRUE(ReceivedFiles("AC21010010001").empty());
}

// Closing while a job runs asks first; the job goes on without the window,
// and the window opened again shows the session's queue and history.
TEST_F(UploadWindowTest, TheQueueAndHistoryOutliveTheWindowClosedDuringAnUpload) {
  const std::string file = WriteRandomFile(temp.file("game.apk"), 64 * 1024);
  const auto records = std::make_shared<UploadRecords>();
  // The job waits for the upload lock until the window is closed.
  UploadLock().Lock();
  std::vector<std::string> questions;
  const auto answerWith = [&](const char* button) {
    uicore::testhook::WhenModal([&questions, button](Window& box) {
      questions.push_back(Text(box, "REdt_Text"));
      ClickOn(box, button);
    });
  };
  Run(new CUploadFileWnd(records), u"UploadFileWnd", [&](Window& w) {
    PickPhones({"云手机01", "工作机A"});
    ClickOn(w, "Btn_SelectPhone");
    uicore::ScriptChooserAnswer(QString::fromStdString(file));
    ClickOn(w, "Btn_SelectFile");
    ClickOn(w, "Btn_Upload");
    EXPECT_EQ(Rows(w, "List_Queue"), (std::vector<std::vector<std::string>>{{"game.apk", "0%", "0/2"}}));
    answerWith("Btn_NO");
    uicore::testhook::PressKey(&w, DuiLib::VK_ESCAPE);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("文件正在上传"), std::string::npos);
    EXPECT_TRUE(w.IsAlive() && !w.IsClosing());
    answerWith("Btn_OK");
    ClickOn(w, "Btn_Close");
  });
  EXPECT_EQ(questions.size(), 2u);
  UploadLock().Unlock();
  EXPECT_TRUE(uicore::testhook::WaitUntil([&] { return !records->AnyRunning(); }, 60000));

  Run(new CUploadFileWnd(records), u"UploadFileWnd", [&](Window& w) {
    EXPECT_EQ(Rows(w, "List_Queue"), (std::vector<std::vector<std::string>>{{"game.apk", "100%", "2/2"}}));
    EXPECT_EQ(Rows(w, "List_Result"), (std::vector<std::vector<std::string>>{
                                          {"云手机01", "game.apk", "上传成功"}, {"工作机A", "game.apk", "上传成功"}}));
    ClickOn(w, "Chk_Queue");
    SaveScreenshot(w, "upload_file_reopened.png");
    // Nothing runs: the window closes without a question.
    ClickOn(w, "Btn_Close");
  });
  EXPECT_EQ(questions.size(), 2u);
}

// A session's records are the main window's: the upload window opened over
// it again finds them, a new session (a new main window) starts afresh.
TEST(UploadRecordsTest, EachMainWindowHasTheRecordsOfItsSession) {
  const HWND first = reinterpret_cast<HWND>(0x10010), second = reinterpret_cast<HWND>(0x10020);
  const std::shared_ptr<UploadRecords> records = UploadRecords::ForOwner(first);
  EXPECT_EQ(UploadRecords::ForOwner(first), records);
  EXPECT_NE(UploadRecords::ForOwner(second), records);
}

// What a queue row says at each point of a job.
TEST(UploadRecordsTest, TheQueueRowSaysProgressAndFailures) {
  tagUploadFieInfo job{u"T", u"/home/u/包.apk", {tagPhoneInfo{}, tagPhoneInfo{}, tagPhoneInfo{}}};
  struct Case {
    UploadJobState state;
    std::string progress, phones;
    bool failure;
  } cases[] = {
      {{job, 0}, "0%", "0/3", false},
      {{job, 42}, "42%", "0/3", false},
      {{job, 100, 2, 0}, "100%", "2/3", false},
      {{job, 100, 3, 1, false, true}, "100%", "3/3，失败1", true},
      {{job, 99, 3, 3, true, true}, "上传失败", "未发送", true},
  };
  for (const Case& c : cases) {
    const UploadQueueTexts texts = QueueTexts(c.state);
    EXPECT_EQ(texts.fileName.ToUtf8(), "包.apk");
    EXPECT_EQ(texts.progress.ToUtf8(), c.progress);
    EXPECT_EQ(texts.phones.ToUtf8(), c.phones);
    EXPECT_EQ(texts.phonesFailed, c.failure) << c.phones;
  }
}

TEST_F(UploadWindowTest, UploadIsRefusedBeforeAnythingStarts) {
  const std::string missing = temp.file("没有这个文件.apk");
  const std::string huge = temp.file("huge.bin");
  std::filesystem::resize_file(WriteRandomFile(huge, 0), CUploadFileWnd::kMaxUploadBytes + 1);
  struct Case {
    bool pickPhones;
    std::string file;
    const char* notice;
  } cases[] = {{false, "", "请先选择需要上传的云手机"},
               {false, huge, "请先选择需要上传的云手机"},
               {true, "", "请先选择需要上传的文件"},
               {true, missing, "文件不存在或无法读取，请重新选择"},
               {true, temp.dir(), "文件不存在或无法读取，请重新选择"},
               {true, huge, "上传文件大小最大支持2GB"}};
  for (const Case& c : cases) {
    Run(new CUploadFileWnd, u"UploadFileWnd", [&](Window& w) {
      if (c.pickPhones) {
        PickPhones({"云手机01"});
        ClickOn(w, "Btn_SelectPhone");
      }
      if (!c.file.empty()) {
        uicore::ScriptChooserAnswer(QString::fromStdString(c.file));
        ClickOn(w, "Btn_SelectFile");
      }
      std::vector<std::string> notices;
      AnswerNextMessage(notices);
      if (c.pickPhones) {
        ClickOn(w, "Btn_Upload");
      } else {
        uicore::testhook::PressKey(&w, DuiLib::VK_RETURN);  // Enter presses "立即上传"
      }
      EXPECT_EQ(notices, std::vector<std::string>{c.notice}) << c.file;
      EXPECT_TRUE(Uploader(w).Jobs().empty());
      EXPECT_TRUE(Rows(w, "List_Queue").empty());
      EXPECT_EQ(TabPage(w), 0);
      ClickOn(w, "Btn_Close");
    });
  }
  EXPECT_TRUE(Requests("api/Vcore/vCore").empty());
}

}  // namespace
