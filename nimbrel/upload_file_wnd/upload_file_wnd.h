// The upload window: the user picks phones (phone picker) and a local file,
// and starts an upload job (workers/upload_task.h). Every job of the window's
// life is a row of the queue, every phone a job reached a row of the history.
#pragma once

#include <duilib/UIlib.h>

#include <cstdint>
#include <vector>

#include "service/service_records.h"
#include "workers/upload_task.h"

class CUploadFileWnd : public DuiLib::WindowImplBase {
 public:
  // The largest file the window takes, as its note says ("最大支持2GB").
  static constexpr int64_t kMaxUploadBytes = int64_t{2} * 1024 * 1024 * 1024;

  CUploadFileWnd() = default;

  DUI_DECLARE_MESSAGE_MAP()

  const std::vector<tagUploadFieInfo>& Jobs() const { return m_vecJobs; }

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
  void OnTaskResult(const CString& text);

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
  std::vector<tagUploadFieInfo> m_vecJobs;
};

// Runs the upload window over `parent`.
void ShowUploadFileWnd(HWND parent);
