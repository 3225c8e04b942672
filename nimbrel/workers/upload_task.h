// Upload jobs: a local file is put into object storage, its progress is
// reported to the upload window, and the stored file's public address is
// pushed to each target phone through the relay. Every report is the job's
// progress object as JSON text in UM_TASK_RESULT.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "base/cstring.h"
#include "base/wintypes.h"
#include "service/deployment_settings.h"
#include "service/service_records.h"
#include "task_message.h"

struct tagUploadFieInfo {
  CString taskId;
  CString filePath;
  std::vector<tagPhoneInfo> phones;
};

inline constexpr char16_t kOssObjectPrefix[] = u"PaaS/";

// The storage the jobs put into (endpoint, bucket, bucket host, keys). Start-up
// sets it from the deployment settings; until then those are read once.
void ConfigureUploadStorage(const DeploymentSettings& settings);

// A put running on its own thread: the put thread writes, the job reads.
struct OssPutState {
  int handle = 0;  // written by Ossbridge atomically; read with std::atomic_ref
  std::atomic<bool> done{false};
  std::atomic<int> result{0};
};

// The object's name: `guid` plus the file name's extension with its dot when
// that extension is 1..10 letters or digits (a dot in a folder name counts
// for nothing).
CString UploadObjectName(const CString& guid, const CString& filePath);

// transferred / total x 100, truncated; INT_MIN while the total is unknown (0).
int UploadPercent(int64_t transferred, int64_t total);

// Puts `filePath` under the prefix + `objectName`, then marks `state` done
// with the put's result.
void OssPutThread(CString filePath, CString objectName, std::shared_ptr<OssPutState> state);

// Runs one job on the calling thread (see README.md for the messages).
void UploadTaskThread(const TaskWindow& window, UINT message, tagUploadFieInfo job);
void UploadTaskThread(HWND hWnd, UINT message, tagUploadFieInfo job);

// The job on a detached thread; false when no thread could be started.
bool StartUploadTask(HWND hWnd, UINT message, tagUploadFieInfo job);
bool StartUploadTask(TaskWindow window, UINT message, tagUploadFieInfo job);
