// The uploads of one session (one main window's life): every job the user
// started and every phone a job reached. They outlive the upload window,
// which shows them again when it reopens, and jobs whose window was closed
// go on reporting into them.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "workers/task_message.h"
#include "workers/upload_task.h"

// A job and what its reports said so far.
struct UploadJobState {
  tagUploadFieInfo job;
  int percent = 0;      // of the put into storage
  size_t handled = 0;   // phones the push went to, accepted or not
  size_t refused = 0;   // of those, the phones that did not take it
  bool storageFailed = false;
  bool finished = false;
};

struct UploadHistoryRow {
  CString phoneName;
  CString fileName;
  bool accepted = false;
};

class UploadRecords {
 public:
  // The records of the session whose main window is `owner` (UI thread); an
  // owner other than the last one's starts new records.
  static std::shared_ptr<UploadRecords> ForOwner(HWND owner);

  void AddJob(const tagUploadFieInfo& job);
  // Takes in a job's progress object (JSON text); false when it does not
  // parse or names no job of these records.
  bool Apply(const CString& progressText);
  // The job's thread could not be started: it failed before its first byte.
  void MarkNotStarted(const CString& taskId);

  std::vector<UploadJobState> Jobs() const;
  std::vector<UploadHistoryRow> History() const;
  bool AnyRunning() const;

  // The upload window that shows these records now (null: none).
  void SetWindow(HWND window);
  // Unsets the window when it is still `window`.
  void ForgetWindow(HWND window);

  // Where a job reports: the open window takes its report in (UM_TASK_RESULT
  // answered 1); when no window is open, or it closed meanwhile, the records
  // take it in themselves, so nothing a job says is lost.
  static TaskWindow Receiver(std::shared_ptr<UploadRecords> records, HWND starter);

 private:
  mutable std::mutex mutex_;
  std::vector<UploadJobState> jobs_;
  std::vector<UploadHistoryRow> history_;
  HWND window_ = nullptr;
};

// The texts of a job's queue row: file name, upload progress, phones, and
// whether the second and third say a failure.
struct UploadQueueTexts {
  CString fileName, progress, phones;
  bool progressFailed = false, phonesFailed = false;
};
UploadQueueTexts QueueTexts(const UploadJobState& state);
