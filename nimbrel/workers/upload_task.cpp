/*
 * Runs upload jobs: UploadTaskThread takes the process-wide upload lock and starts OssPutThread
 * detached to put the file under a GUID-based object name. While the put runs, it polls the shared
 * OssPutState every 200 ms and sends capped percentages. It then reports whether the file was
 * stored and asks each phone in turn to fetch the public address. Storage settings live in a
 * never-freed static behind a mutex, set by ConfigureUploadStorage or loaded once on first use.
 * Every report is one JSON object, changed member by member and sent whole.
 */
#include "upload_task.h"

#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "detached.h"
#include "ossbridge.h"
#include "service/relay_api.h"
#include "utilkit.h"
#include "worker_locks.h"

namespace {

constexpr auto kProgressPoll = std::chrono::milliseconds(200);
constexpr int kMaxExtensionLength = 10;
// The highest percentage sent while the put is still running.
constexpr int kLastPollPercent = 99;

struct UploadStorage {
  std::mutex mutex;
  std::optional<DeploymentSettings> settings;
};

UploadStorage& Storage() {
  static UploadStorage* storage = new UploadStorage;
  return *storage;
}

// Returns a copy, so callers use it after the lock is released; a later ConfigureUploadStorage
// replaces the loaded settings.
DeploymentSettings StorageSettings() {
  UploadStorage& storage = Storage();
  std::lock_guard<std::mutex> lock(storage.mutex);
  if (!storage.settings) storage.settings = LoadDeploymentSettings();
  return *storage.settings;
}

bool IsAsciiAlnum(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

std::string Utf8(const CString& text) { return text.ToUtf8(); }

// The job's progress object, updated member by member and sent whole.
class UploadProgress {
 public:
  // upload_prog and paas_prog start as the text "0"; the setters later write numbers into the same
  // members.
  UploadProgress(const TaskWindow& window, UINT message, const tagUploadFieInfo& job)
      : window_(window), message_(message) {
    object_["task_id"] = Utf8(job.taskId);
    object_["file_path"] = Utf8(job.filePath);
    object_["url"] = "";
    object_["upload_prog"] = "0";
    object_["paas_prog"] = "0";
  }

  void SetUploadPercent(int percent) { object_["upload_prog"] = percent; }
  void SetStored(bool stored) { object_["stored"] = stored ? "1" : "0"; }

  // paas_prog carries the phone's 1-based position in the job, and result whether the relay
  // accepted the file.
  void SetPhone(int index, const tagPhoneInfo& phone, bool accepted) {
    object_["padcode"] = Utf8(phone.padcode);
    object_["phone_name"] = Utf8(phone.name);
    object_["paas_prog"] = Utf8(UK_IntToString(index));
    object_["result"] = accepted ? "1" : "0";
  }

  // With no window nothing is sent; the JSON is tab-indented with UTF-8 left unescaped, and the
  // text's address is passed as WPARAM.
  void Send() const {
    if (window_.IsNull()) return;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "\t";
    writer["emitUTF8"] = true;
    CString text;
    UK_Utf8ToString(Json::writeString(writer, object_), text);
    window_.send(window_.hwnd, message_, reinterpret_cast<WPARAM>(&text), 0);
  }

 private:
  // A reference, so the window must outlive this object; UploadTaskThread's caller owns it.
  const TaskWindow& window_;
  UINT message_;
  Json::Value object_;
};

class UploadLockHold {
 public:
  UploadLockHold() { UploadLock().Lock(); }
  ~UploadLockHold() { UploadLock().Unlock(); }
  UploadLockHold(const UploadLockHold&) = delete;
  UploadLockHold& operator=(const UploadLockHold&) = delete;
};

// The handle is read atomically because the put thread's Ossbridge call writes it; it is 0 until
// the put has one.
int PollPercent(OssPutState& state) {
  unsigned int putState = 0;
  int64_t transferred = 0, total = 0;
  OB_OSS_GetProgress(std::atomic_ref<int>(state.handle).load(), putState, transferred, total);
  return UploadPercent(transferred, total);
}

}  // namespace

void ConfigureUploadStorage(const DeploymentSettings& settings) {
  UploadStorage& storage = Storage();
  std::lock_guard<std::mutex> lock(storage.mutex);
  storage.settings = settings;
}

// Example: "C:\pics\shot.png" gives guid + ".png"; "dir.v2/readme" gives guid alone, as its dot
// lies before the file name; "a." gives guid, as the extension is empty.
CString UploadObjectName(const CString& guid, const CString& filePath) {
  const std::u16string& path = filePath.str();
  size_t nameStart = path.size();
  while (nameStart > 0 && path[nameStart - 1] != u'/' && path[nameStart - 1] != u'\\') --nameStart;
  const size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || dot < nameStart) return guid;
  const std::u16string extension = path.substr(dot + 1);
  if (extension.empty() || extension.size() > kMaxExtensionLength) return guid;
  for (char16_t c : extension)
    if (!IsAsciiAlnum(c)) return guid;
  return guid + u"." + CString(extension);
}

// Example: 512 of 1024 bytes gives 50.0, truncated to 50.
int UploadPercent(int64_t transferred, int64_t total) {
  // A quotient without an int value (unknown total, or out of range) is sent
  // as the lowest int, which the upload window shows as 0 %.
  if (total == 0) return INT_MIN;
  const double percent = static_cast<double>(transferred) / static_cast<double>(total) * 100.0;
  // The negated test also sends NaN to INT_MIN, since every comparison with NaN is false.
  if (!(percent > static_cast<double>(INT_MIN) - 1.0 && percent < static_cast<double>(INT_MAX) + 1.0))
    return INT_MIN;
  return static_cast<int>(percent);
}

// Takes its arguments by value because it runs on its own thread. The result is stored before
// done, so a reader that sees done also sees the result.
void OssPutThread(CString filePath, CString objectName, std::shared_ptr<OssPutState> state) {
  const DeploymentSettings storage = StorageSettings();
  const int result = OB_OSS_PutObjectFile(storage.ossAccessKeyId, storage.ossAccessKeySecret, storage.ossEndpoint,
                                          storage.ossBucketName, CString(kOssObjectPrefix) + objectName, filePath,
                                          state->handle);
  state->result.store(result);
  state->done.store(true);
}

void UploadTaskThread(const TaskWindow& window, UINT message, tagUploadFieInfo job) {
  // An empty phone list takes no lock, uploads nothing and sends no message.
  if (job.phones.empty()) return;
  UploadLockHold hold;

  const CString objectName = UploadObjectName(UK_CreateGUID(), job.filePath);
  auto put = std::make_shared<OssPutState>();
  // The lambda holds a share of the state, so it stays alive for the put thread whatever the job
  // does.
  const bool started = RunDetached([path = job.filePath, objectName, put] { OssPutThread(path, objectName, put); });

  UploadProgress progress(window, message, job);
  // If no thread started, the loop is skipped and the job reports the file as not stored.
  while (started && !put->done.load()) {
    // 100 % is said only of a stored file: the last bytes may be sent
    // before the storage refuses them.
    progress.SetUploadPercent(std::min(PollPercent(*put), kLastPollPercent));
    progress.Send();
    std::this_thread::sleep_for(kProgressPoll);
  }

  // Whether the file is in storage is said before any phone is sent it: a
  // failed put is told as such, not left at the last percentage.
  const bool stored = started && put->result.load() != 0;
  progress.SetStored(stored);
  if (stored) progress.SetUploadPercent(100);
  progress.Send();
  const CString address =
      u"http://" + StorageSettings().ossBucketHost + u"/" + CString(kOssObjectPrefix) + objectName;
  for (size_t i = 0; i < job.phones.size(); ++i) {
    const tagPhoneInfo& phone = job.phones[i];
    // The phone keeps the file under the user's own name, not the object's.
    const bool accepted = stored && ApiPadFileUpload(phone.padcode, address, UK_GetFileName(job.filePath));
    progress.SetPhone(static_cast<int>(i + 1), phone, accepted);
    progress.Send();
  }
}

void UploadTaskThread(HWND hWnd, UINT message, tagUploadFieInfo job) {
  UploadTaskThread(TaskWindow::Of(hWnd), message, std::move(job));
}

bool StartUploadTask(HWND hWnd, UINT message, tagUploadFieInfo job) {
  return StartUploadTask(TaskWindow::Of(hWnd), message, std::move(job));
}

bool StartUploadTask(TaskWindow window, UINT message, tagUploadFieInfo job) {
  // The job is moved into the detached thread; the return value is RunDetached's.
  return RunDetached([window = std::move(window), message, job = std::move(job)]() mutable {
    UploadTaskThread(window, message, std::move(job));
  });
}
