// The upload window: the user picks phones (phone picker) and a local file,
// and starts an upload job (workers/upload_task.h). Every job of the session
// is a row of the queue, every phone a job reached a row of the history; both
// live in the session's records (upload_records.h), so closing the window
// while a job runs (after a warning) loses neither.
#pragma once

#include <duilib/UIlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "service/service_records.h"
#include "upload_records.h"
#include "workers/upload_task.h"

class CUploadFileWnd : public DuiLib::WindowImplBase {
 public:
  // The largest file the window takes, as its note says ("最大支持2GB").
  static constexpr int64_t kMaxUploadBytes = int64_t{2} * 1024 * 1024 * 1024;

  // Shows and adds to `records`; without them, records of its own.
  explicit CUploadFileWnd(std::shared_ptr<UploadRecords> records = std::make_shared<UploadRecords>());

  DUI_DECLARE_MESSAGE_MAP()

  std::vector<tagUploadFieInfo> Jobs() const;

 protected:
  DuiLib::LPCTSTR GetWindowClassName() const override { return u"UploadFileWnd"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFile() override { return u"XML_UPLOAD_FILE_WND"; }
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  // Enter on the first page presses "立即上传".
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

 private:
  void ShowPage(int page);
  void SelectPhones();
  void SelectFile();
  void Upload();
  // False, after telling the user why, when the file cannot be sent.
  bool CheckFile(const CString& path);
  // A job's report: the records take it in and the lists show them. True
  // when it named a job of these records.
  bool OnTaskResult(const CString& text);
  // The queue and the history as the records have them.
  void ShowRecords();
  // Closes, after asking when a job still runs (it goes on without the window).
  void CloseAskingWhileUploading();

  DuiLib::CControlUI* m_pBtnClose = nullptr;
  DuiLib::CTabLayoutUI* m_pTabView = nullptr;
  DuiLib::COptionUI* m_pChkUpload = nullptr;
  DuiLib::COptionUI* m_pChkQueue = nullptr;
  DuiLib::COptionUI* m_pChhResult = nullptr;
  DuiLib::CControlUI* m_pREdtSelectPhone = nullptr;
  DuiLib::CControlUI* m_pBtnSelectPhone = nullptr;
  DuiLib::CControlUI* m_pREdtSelectFile = nullptr;
  DuiLib::CControlUI* m_pBtnSelectFile = nullptr;
  DuiLib::CControlUI* m_pBtnUpload = nullptr;
  DuiLib::CListUI* m_pListQueue = nullptr;
  DuiLib::CListUI* m_pListResult = nullptr;
  std::vector<tagPhoneInfo> m_vecPhones;
  std::shared_ptr<UploadRecords> m_records;
  // History rows already in List_Result.
  size_t m_historyShown = 0;
};

// Runs the upload window over `parent` (the main window), with the records
// of its session.
void ShowUploadFileWnd(HWND parent);
