// Runs on: the UI thread (the window's calls) and the upload jobs' threads
// (Receiver, Apply); the records are guarded by their lock.
#include "upload_records.h"

#include <json/json.h>

#include <algorithm>
#include <memory>
#include <string>

#include "duilib/win_calls.h"
#include "utilkit.h"

namespace {

// A member as text: a string as it is, a number in decimal, anything else empty.
CString MemberText(const Json::Value& object, const char* name) {
  // Reading a const value by name gives a null value for a missing member, so an absent member
  // ends up as empty text.
  const Json::Value& value = object[name];
  if (value.isString()) return CString::FromUtf8(value.asString());
  // An integral member's asString is its decimal text, e.g. 42 gives "42" and -3 gives "-3".
  if (value.isIntegral()) return CString(value.asString());
  return {};
}

CString CountText(size_t count) { return UK_IntToString(static_cast<int>(count)); }

// A count written in decimal; 0 for anything else.
size_t CountOf(const CString& text) {
  const std::string digits = text.ToUtf8();
  // Nine digits at most keeps the value under 1,000,000,000, so stoul cannot throw; "", "12a",
  // "-1" and "1234567890" all give 0.
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return static_cast<size_t>(std::stoul(digits));
}

}  // namespace

std::shared_ptr<UploadRecords> UploadRecords::ForOwner(HWND owner) {
  static HWND lastOwner = nullptr;
  static std::shared_ptr<UploadRecords> last;
  // Handles are never reused: a new main window is a new session.
  if (!last || owner != lastOwner) {
    // The replaced records stay alive in any Receiver that still holds them, so an older session's
    // jobs keep reporting into their own records.
    last = std::make_shared<UploadRecords>();
    lastOwner = owner;
  }
  return last;
}

void UploadRecords::AddJob(const tagUploadFieInfo& job) {
  std::lock_guard<std::mutex> hold(mutex_);
  jobs_.push_back(UploadJobState{job});
}

bool UploadRecords::Apply(const CString& progressText) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  const std::string utf8 = progressText.ToUtf8();
  std::string errors;
  const std::unique_ptr<Json::CharReader> parser(builder.newCharReader());
  // Text that does not parse, or parses to anything but an object, returns false before the lock
  // is taken.
  if (!parser->parse(utf8.data(), utf8.data() + utf8.size(), &root, &errors) || !root.isObject()) return false;

  const CString taskId = MemberText(root, "task_id");
  const CString phoneName = MemberText(root, "phone_name");
  // A total the storage does not know yet comes as a negative number.
  const Json::Value& percent = root["upload_prog"];
  // Only an integral value counts, clamped to 0..100: 150 gives 100, -1 gives 0, and the string
  // "50" gives 0.
  const int uploadPercent = percent.isIntegral() && percent.asLargestInt() > 0
                                ? static_cast<int>(std::min<Json::LargestInt>(percent.asLargestInt(), 100))
                                : 0;
  // paas_prog may come as a string or a number; either becomes text first, and anything but plain
  // digits counts as 0.
  const size_t handled = CountOf(MemberText(root, "paas_prog"));

  // The report is parsed before locking, so the lock covers only the updates.
  std::lock_guard<std::mutex> hold(mutex_);
  bool found = false;
  // Every job with this task id is updated, not only the first; found tells whether any matched.
  for (UploadJobState& state : jobs_) {
    if (state.job.taskId != taskId) continue;
    found = true;
    // Each report's values replace the previous ones rather than adding to them.
    state.percent = uploadPercent;
    state.handled = handled;
    // A storage failure is only ever set, never cleared by a later report.
    if (MemberText(root, "stored") == CString(u"0")) state.storageFailed = true;
    if (!phoneName.IsEmpty()) {
      // Only a result of exactly "1" counts as accepted, so a missing result counts as a refusal.
      const bool accepted = MemberText(root, "result") == CString(u"1");
      if (!accepted) ++state.refused;
      history_.push_back({phoneName, UK_GetFileName(state.job.filePath), accepted});
    }
    // A job of 3 phones finishes when handled reaches 3; a job with no phones finishes at its
    // first matching report.
    if (state.handled >= state.job.phones.size()) state.finished = true;
  }
  return found;
}

void UploadRecords::MarkNotStarted(const CString& taskId) {
  std::lock_guard<std::mutex> hold(mutex_);
  for (UploadJobState& state : jobs_) {
    if (state.job.taskId != taskId) continue;
    state.storageFailed = true;
    state.finished = true;
  }
}

std::vector<UploadJobState> UploadRecords::Jobs() const {
  std::lock_guard<std::mutex> hold(mutex_);
  // A copy is returned so the caller reads it without holding the lock.
  return jobs_;
}

std::vector<UploadHistoryRow> UploadRecords::History() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return history_;
}

bool UploadRecords::AnyRunning() const {
  std::lock_guard<std::mutex> hold(mutex_);
  for (const UploadJobState& state : jobs_)
    if (!state.finished) return true;
  // With no jobs at all, nothing is running.
  return false;
}

void UploadRecords::SetWindow(HWND window) {
  std::lock_guard<std::mutex> hold(mutex_);
  window_ = window;
}

void UploadRecords::ForgetWindow(HWND window) {
  std::lock_guard<std::mutex> hold(mutex_);
  // The comparison keeps a newer window that already set itself from being unset by an older one
  // closing.
  if (window_ == window) window_ = nullptr;
}

TaskWindow UploadRecords::Receiver(std::shared_ptr<UploadRecords> records, HWND starter) {
  return TaskWindow{starter, [records](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                      // window_ is copied under the lock and the lock released before sending, so
                      // the window's handler can call these records' locked methods without a
                      // deadlock.
                      HWND window = nullptr;
                      {
                        std::lock_guard<std::mutex> hold(records->mutex_);
                        window = records->window_;
                      }
                      if (window && DuiLib::SendMessage(window, message, wParam, lParam) == 1) return 1;
                      // When the window did not answer 1, only a UM_TASK_RESULT with a non-null
                      // wParam, the JSON text, is applied here; other messages are dropped with 0.
                      if (message == UM_TASK_RESULT && wParam)
                        records->Apply(*reinterpret_cast<const CString*>(wParam));
                      return 0;
                    }};
}

UploadQueueTexts QueueTexts(const UploadJobState& state) {
  UploadQueueTexts texts;
  texts.fileName = UK_GetFileName(state.job.filePath);
  const CString phones = CountText(state.job.phones.size());
  // A storage failure takes precedence over the percent and over any refusals.
  if (state.storageFailed) {
    // Nothing was stored, so no phone was sent the file.
    texts.progress = u"上传失败";
    texts.phones = u"未发送";
    texts.progressFailed = texts.phonesFailed = true;
    return texts;
  }
  // For percent 40, handled 2 of 5 and refused 1, the texts are "40%" and "2/5，失败1", with
  // phonesFailed set and progressFailed left false.
  texts.progress = CString(UK_IntToString(state.percent)) + u"%";
  texts.phones = CountText(state.handled) + u"/" + phones;
  if (state.refused > 0) {
    texts.phones += u"，失败" + CountText(state.refused);
    texts.phonesFailed = true;
  }
  return texts;
}
